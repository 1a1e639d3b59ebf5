// Tangent arcs on a QPainterPath (Qt has only angle-based arcs): from the
// current point, a straight line toward `corner`, then an arc of `radius`
// tangent to the lines current→corner and corner→`toward`, ending on the
// second line. This is how rounded polygon corners are drawn.
#pragma once

#include <QPainterPath>
#include <QPointF>

namespace quillaro::app {

// Lines only (to `corner`) when the three points are in one line or the
// radius is not positive; a path without a current point starts at `corner`.
void arcToTangent(QPainterPath& path, QPointF corner, QPointF toward, qreal radius);

}  // namespace quillaro::app
