/*
 * With a primary height of 1080, y 100 and height 200 become y 780.
 */
#include "app/platform/screen_space.h"

namespace quillaro::app {

QRectF ScreenSpace::toQt(const QRectF& bottomLeft) const {
    return {bottomLeft.x(), primaryHeight_ - bottomLeft.y() - bottomLeft.height(), bottomLeft.width(),
            bottomLeft.height()};
}

}  // namespace quillaro::app
