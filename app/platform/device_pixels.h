// A window's own pixels at a ratio of device pixels that may be fractional,
// as the display gets them: each edge rounded to the nearest device pixel,
// as Qt rounds a window's shape and the clip it paints a region through.
// Window pixel x then covers device pixels [deviceEdge(x), deviceEdge(x + 1)),
// and a region's rectangles meet again where they met before.
#pragma once

#include <QRegion>

namespace quillaro::app {

int deviceEdge(int logical, qreal ratio);
QRegion deviceRegion(const QRegion& logical, qreal ratio);

}  // namespace quillaro::app
