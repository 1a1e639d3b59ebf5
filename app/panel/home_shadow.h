// Soft shadows of the dashboard's rounded rectangles, blurred once per size,
// blur and device pixel ratio and then only copied, so a frame of the
// entrance, a hover or a press does not blur anything.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <cstddef>

class QPainter;

namespace quillaro::app {

namespace HomeShadow {

// The shadow of a rounded rectangle `rect` with corner `radius`, blurred by
// `blur` and moved by `offset`, in `color`. Its colour's opacity is applied
// as it is drawn, so a shadow fading in is blurred once.
void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur, QPointF offset);

struct Look {
    QColor color;
    qreal blur;
    QPointF offset;
};
// The shadow on the way from `from` (at 0) to `to` (at 1): the two looks'
// shadows cross-faded, so that a hover moving between them blurs no shadow
// of its own on each frame.
void paintBetween(QPainter& painter, const QRectF& rect, qreal radius, const Look& from, const Look& to, qreal t);

// How many shadows have been blurred so far.
size_t blurred();

}  // namespace HomeShadow

}  // namespace quillaro::app
