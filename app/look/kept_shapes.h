// Shapes drawn from pictures kept at the device's pixels. Qt's raster engine
// splits a fill of many spans (an antialiased capsule or disc some fifty
// device rows tall) over its painting pool's threads and waits for them; on
// a frame that draws dozens of such resting shapes (the popup's buttons,
// chips and rail while its ring turns) the waiting costs more than the
// drawing. A shape seen a second time at the same device pixels (to the
// fraction), colour and pen is drawn once into a picture and, from then on,
// copied in bands that are never split; the first time it is drawn as it is.
#pragma once

#include <QColor>
#include <QPen>

class QPainter;
class QPainterPath;

namespace quillaro::app {

// Fills `shape` with `fill` and strokes it with `pen`, as the painter would
// with that brush and pen (its opacity and clip apply as to any drawing).
void paintKeptShape(QPainter& painter, const QPainterPath& shape, const QColor& fill, const QPen& pen = Qt::NoPen);

// How many pictures of shapes have been drawn, to see that shapes at rest
// are not drawn again.
int keptShapesDrawn();

}  // namespace quillaro::app
