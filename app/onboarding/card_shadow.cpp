#include "app/onboarding/card_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/look/alpha_blur.h"
#include "app/look/draw_in_bands.h"
#include "app/look/continuous_corners.h"

namespace quillaro::app {

namespace {

struct Shadow {
    double opacity, blur, drop;
    double scale;  // of the pixels the blur runs on
};
// The wide shadow is blurred at a quarter of the pixels, the close one at half.
constexpr Shadow kShadows[] = {{0.45, 36, 18, 0.25}, {0.25, 3, 1, 0.5}};
// Room around the card for the wide shadow's reach and drop.
constexpr double kMargin = 2 * 36 + 18;

QPainterPath cardShape(QPointF origin, QSizeF size, double radius) {
    const QPainterPath shape = continuousRoundedRect(QRectF(origin, size), radius);
    return shape;
}

}  // namespace

QImage CardShadow::build(QSizeF card, double radius, qreal ratio) {
    const QSizeF area = card + QSizeF(2 * kMargin, 2 * kMargin);
    QImage picture((area * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter out(&picture);
    out.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Shadow& shadow : kShadows) {
        const qreal pixels = ratio * shadow.scale;
        QImage mask((area * pixels).toSize(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(pixels, pixels);
        m.fillPath(cardShape(QPointF(kMargin, kMargin + shadow.drop), card, radius), Qt::black);
        m.end();
        const QImage blurred = blurAlphaMask(mask, shadow.blur * pixels);
        QImage tinted(blurred.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(QColor::fromRgbF(0, 0, 0, float(shadow.opacity)));
        QPainter t(&tinted);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, blurred);
        t.end();
        out.drawImage(QRectF(QPointF(), area), tinted);
    }
    // The glass shows what lies behind it, not its own shadow.
    out.setRenderHint(QPainter::Antialiasing);
    out.setCompositionMode(QPainter::CompositionMode_Clear);
    out.fillPath(cardShape(QPointF(kMargin, kMargin), card, radius), Qt::black);
    out.end();
    return picture;
}

const QImage& CardShadow::picture(QSizeF size, double radius, qreal ratio) {
    Kept& kept = kept_.at(ratio);
    if (kept.picture.isNull() || kept.size != size || kept.radius != radius) kept = {build(size, radius, ratio), size, radius};
    return kept.picture;
}

void CardShadow::paint(QPainter& painter, const QRectF& card, double radius, qreal ratio) {
    const QImage& picture = this->picture(card.size(), radius, ratio);
    // Only the ring around the card: inside its corners the picture is clear
    // (with a pixel to spare for a smooth scaling's reach).
    const QPointF origin = card.topLeft() - QPointF(kMargin, kMargin);
    const int inset = int(std::ceil((kMargin + radius) * ratio)) + 2;
    const QRect whole = picture.rect(), clear = whole.adjusted(inset, inset, -inset, -inset);
    const auto draw = [&](const QRect& part) {
        if (part.isEmpty()) return;
        drawInBands(painter, QRectF(origin + QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio), picture, QRectF(part));
    };
    if (clear.isEmpty()) return draw(whole);
    draw(QRect(whole.left(), whole.top(), whole.width(), clear.top()));
    draw(QRect(whole.left(), clear.top(), clear.left(), clear.height()));
    draw(QRect(clear.right() + 1, clear.top(), whole.right() - clear.right(), clear.height()));
    draw(QRect(whole.left(), clear.bottom() + 1, whole.width(), whole.bottom() - clear.bottom()));
}

}  // namespace quillaro::app
