#include "app/windows/pointer_glow_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/look/alpha_blur.h"
#include "app/look/color_mix.h"
#include "app/windows/pointer_glow_look.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

PointerGlowView::PointerGlowView(const QImage& cursor, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), cursor_(cursor), color_(PointerGlow::yellow()), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

QSize PointerGlowView::sizeHint() const {
    const QSizeF image = cursor_.deviceIndependentSize();
    const int grow = int(2 * PointerGlow::margin);
    return {int(std::ceil(image.width())) + grow, int(std::ceil(image.height())) + grow};
}

void PointerGlowView::setCursorImage(const QImage& cursor) {
    if (cursor == cursor_ && cursor.devicePixelRatio() == cursor_.devicePixelRatio()) return;
    cursor_ = cursor;
    layers_ = {};
    update();
}

void PointerGlowView::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    layers_ = {};
    update();
}

void PointerGlowView::setLit(bool lit) {
    if (this->lit() == lit) return;
    animator_.animate(lit_, lit ? 1 : 0, PointerGlow::change(lit));
}

void PointerGlowView::comeUp() {
    animator_.set(lit_, 0);
    // Its first frame shows the spring a frame in: at its very start the
    // glow is clear, and under a compositor it would show a frame late.
    animator_.animate(lit_, 1, PointerGlow::change(true), 1.0 / 60);
}

// The cursor's shape in the glow colour, sixteen times around a small circle
// and once in the middle, with room for the copies around it.
QImage PointerGlowView::halo(qreal ratio) const {
    const QSizeF image = cursor_.deviceIndependentSize();
    const double pad = PointerGlow::haloRadius + 2 * PointerGlow::shadowRadius;
    QImage shape(
        QSize(int(std::ceil((image.width() + 2 * pad) * ratio)), int(std::ceil((image.height() + 2 * pad) * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF at(QPointF(pad, pad), image);
    for (const QPointF& offset : PointerGlow::haloOffsets()) p.drawImage(at.translated(offset), cursor_);
    p.drawImage(at, cursor_);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shape.rect(), QColor(color_.red(), color_.green(), color_.blue()));
    return shape;
}

void PointerGlowView::paintEvent(QPaintEvent*) {
    const double amount = lit_.value(animator_.now());
    // Without a compositor the window shows only its pixels of half opacity or
    // more: a glow coming up would stay cut away until half lit (60 ms and
    // more, where an alert should show at once). So it is cut at full
    // strength from the moment it is lit, at the size it has grown to; going
    // out, it goes as its fade passes half.
    const bool whole = lit() && WindowShape::cutting(*this);
    if ((amount <= 0.001 && !whole) || cursor_.isNull()) return;
    QPainter painter(this);
    const double pad = PointerGlow::haloRadius + 2 * PointerGlow::shadowRadius;
    const QPointF corner(PointerGlow::margin, PointerGlow::margin);
    painter.translate(corner);
    const double scale = PointerGlow::unlitScale + (1 - PointerGlow::unlitScale) * amount;
    painter.scale(scale, scale);
    painter.setOpacity((whole ? 1.0 : std::clamp(amount, 0.0, 1.0)) * color_.alphaF());

    const Layers& layers = this->layers(devicePixelRatioF());
    painter.drawImage(QPointF(-pad, -pad), layers.shadow);
    painter.drawImage(QPointF(-pad, -pad), layers.shape);
    if (whole) {
        // Cut, its soft edge gone, the glow's middle would show as a solid blob
        // wherever the pointer's own picture does not cover it (a pointer of
        // another shape, a grab of the screen): only its ring round the pointer
        // shows, where the pointer stands, whatever size the ring has grown to.
        painter.resetTransform();
        painter.translate(corner);
        painter.setOpacity(1);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawImage(QPointF(0, 0), cursor_);
    }
}

const PointerGlowView::Layers& PointerGlowView::layers(qreal ratio) {
    if (!layers_.shape.isNull() && layers_.shape.devicePixelRatio() == ratio) return layers_;
    QImage shape = halo(ratio);
    QImage blurred = blurAlphaMask(shape, PointerGlow::shadowRadius * ratio);
    blurred.setDevicePixelRatio(shape.devicePixelRatio());
    QImage shadow(blurred.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(shape.devicePixelRatio());
    shadow.fill(fadedBy(QColor(color_.red(), color_.green(), color_.blue()), PointerGlow::shadowOpacity));
    {
        QPainter s(&shadow);
        s.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        s.drawImage(QPointF(), blurred);
    }
    layers_ = {std::move(shadow), std::move(shape)};
    return layers_;
}

}  // namespace quillaro::app
