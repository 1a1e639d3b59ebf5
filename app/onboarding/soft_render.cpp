#include "app/onboarding/soft_render.h"

#include <QWidget>

#include <cmath>
#include <cstring>

#include "app/onboarding/soft_focus.h"

namespace quillaro::app {

namespace {

bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    const size_t bytes = size_t(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0) return false;
    return true;
}

}  // namespace

const SoftRender::Picture& SoftRender::render(QWidget& widget, qreal blur, qreal ratio) {
    const bool soft = blur * ratio >= 1;
    const qreal at = soft ? 1 : ratio;
    Kept& kept = kept_[{at, soft}];
    if (kept.frame == frame_) return kept.picture;
    kept.frame = frame_;
    // In focus at a ratio past 1, the widget is looked at one device pixel
    // per point for a change (a quarter of the pixels): the full picture is
    // rendered again only when that one changed. A change finer than a point
    // shows a few frames later, when the card rests.
    std::optional<int> seen;
    if (!soft && ratio > 1) {
        seen = render(widget, blur, 1).version;
        if (!kept.picture.image.isNull() && kept.seen == seen) return kept.picture;
        kept.seen = seen;
    }
    // The room stays the widest blur's while out of focus, so that the
    // picture stays the same as the blur changes.
    const qreal margin = soft ? std::ceil(1.5 * mostBlur_) : 0;
    const QRectF area(-margin, -margin, widget.width() + 2 * margin, widget.height() + 2 * margin);
    const QSize pixels = (area.size() * at).toSize();
    if (canvas_.width() < pixels.width() || canvas_.height() < pixels.height())
        canvas_ = QImage(pixels.expandedTo(canvas_.size()), QImage::Format_ARGB32_Premultiplied);
    QImage rendered(canvas_.bits(), pixels.width(), pixels.height(), canvas_.bytesPerLine(),
                    QImage::Format_ARGB32_Premultiplied);
    rendered.setDevicePixelRatio(at);
    rendered.fill(Qt::transparent);
    widget.render(&rendered, QPoint(int(margin), int(margin)), {}, QWidget::DrawChildren);
    if (seen || !samePixels(rendered, kept.picture.image)) kept.picture = {rendered.copy(), area, ++versions_};
    return kept.picture;
}

QImage SoftRender::blurred(const Picture& picture, qreal blur) {
    return softFocusReduced(picture.image, blur * picture.image.devicePixelRatio());
}

}  // namespace quillaro::app
