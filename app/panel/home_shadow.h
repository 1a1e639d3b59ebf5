// Soft shadows of the dashboard's rounded rectangles, blurred once per size,
// look and device pixel ratio and then only copied, so a frame of the
// entrance does not blur anything.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace HomeShadow {

// The shadow of a rounded rectangle `rect` with corner `radius`, blurred by
// `blur` and moved by `offset`, in `color`.
void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur, QPointF offset);

}  // namespace HomeShadow
