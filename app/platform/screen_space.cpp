#include "app/platform/screen_space.h"

QRectF ScreenSpace::toQt(const QRectF& bottomLeft) const {
    return {bottomLeft.x(), primaryHeight_ - bottomLeft.y() - bottomLeft.height(), bottomLeft.width(),
            bottomLeft.height()};
}
