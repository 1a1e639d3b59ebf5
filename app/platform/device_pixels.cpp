#include "app/platform/device_pixels.h"

#include <QTransform>

namespace quillaro::app {

int deviceEdge(int logical, qreal ratio) { return qRound(logical * ratio); }

QRegion deviceRegion(const QRegion& logical, qreal ratio) {
    if (ratio == 1) return logical;
    // Each corner mapped on its own and rounded: the edges of two rectangles that meet stay one.
    return QTransform::fromScale(ratio, ratio).map(logical);
}

}  // namespace quillaro::app
