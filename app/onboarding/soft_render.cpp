#include "app/onboarding/soft_render.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/onboarding/soft_focus.h"

namespace quillaro::app {

namespace {

// The blur works on a copy this many times smaller than its radius in
// pixels, and never less than half size (see softFocus).
constexpr qreal kShrinkPerRadius = 0.5;
constexpr qreal kLeastShrink = 2;

}  // namespace

void SoftRender::render(QWidget& widget, qreal blur, qreal ratio) {
    const qreal radius = blur * ratio;
    const bool blurred = radius >= 1;
    const qreal margin = blurred ? std::ceil(1.5 * blur) : 0;
    area_ = QRectF(-margin, -margin, widget.width() + 2 * margin, widget.height() + 2 * margin);
    // A blur keeps no detail as fine as a logical pixel: rendered at one
    // device pixel per logical pixel at most, and lower by halves as far as
    // the blur's own reduction would go, leaving it at least its least shrink.
    qreal fraction = 1;
    if (blurred) {
        fraction = std::max<qreal>(1, ratio);
        while (4 * fraction <= std::max(kLeastShrink, kShrinkPerRadius * radius)) fraction *= 2;
    }
    const qreal at = ratio / fraction;
    const QSize pixels = (area_.size() * at).toSize();
    // Made once for the whole resolution, so that the frames coming into focus find it ready.
    const QSize most = (area_.size() * ratio).toSize();
    if (canvas_.width() < most.width() || canvas_.height() < most.height())
        canvas_ = QImage(most.expandedTo(canvas_.size()), QImage::Format_ARGB32_Premultiplied);
    rendered_ = QImage(canvas_.bits(), pixels.width(), pixels.height(), canvas_.bytesPerLine(),
                       QImage::Format_ARGB32_Premultiplied);
    rendered_.setDevicePixelRatio(at);
    rendered_.fill(Qt::transparent);
    widget.render(&rendered_, QPoint(int(margin), int(margin)), {}, QWidget::DrawChildren);
    blurred_ = blurred ? softFocusReduced(rendered_, radius / fraction) : QImage();
}

}  // namespace quillaro::app
