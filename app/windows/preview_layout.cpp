/*
 * Sizes the picture's box from the image, then sets the window round that box.
 */
#include "app/windows/preview_layout.h"

#include <algorithm>

namespace quillaro::app::PreviewLayout {

QSizeF box(const QRectF& visibleFrame, const QSizeF& imageSize) {
    // Flooring each side at 1 avoids dividing by zero for an empty image; 2000 × 500 on a 1000 ×
    // 1000 frame scales by 0.4, to 800 × 200.
    const double scale = std::min({0.8 * visibleFrame.width() / std::max(imageSize.width(), 1.0),
                                   0.8 * visibleFrame.height() / std::max(imageSize.height(), 1.0), 1.0});
    return {std::max(imageSize.width() * scale, minimumBox.width()),
            std::max(imageSize.height() * scale, minimumBox.height())};
}

QRectF windowFrame(const QRectF& visibleFrame, const QSizeF& box) {
    const QPointF centre = visibleFrame.center();
    return {centre.x() - box.width() / 2 - margin, centre.y() - box.height() / 2 - margin, box.width() + 2 * margin,
            box.height() + 2 * margin};
}

}  // namespace quillaro::app::PreviewLayout
