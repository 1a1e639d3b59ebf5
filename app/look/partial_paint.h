// Whether a painter is about to paint all of an area or only part of it. A
// view drawn through an effect (faded, scaled, moved) is repainted whole on
// each of its frames, but a child that repaints itself between them has
// only its own rectangle repainted: drawn there with the look of the next
// frame, it would stand apart from the rest, still showing the last one.
#pragma once

#include <QRectF>

class QPainter;

namespace quillaro::app {

// True unless the painter's device is repainted only in part and `area`
// (in the painter's own coordinates) lies partly outside that part.
bool paintsAll(const QPainter& painter, const QRectF& area);

}  // namespace quillaro::app
