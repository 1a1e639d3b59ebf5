// Pictures drawn a band of rows at a time: Qt fans a draw taller than about
// a hundred rows out over its pool's threads and waits for them, and their
// wake-ups cost more than the draw.
#pragma once

#include <QImage>
#include <QRectF>

#include <functional>

class QPainter;

namespace quillaro::app {

// Device rows of one band: well below what Qt fans out.
constexpr int kRowsDrawnAtOnce = 40;

// Draws `source` (in the image's pixels) of `image` into `target`, as the
// painter scales or turns it.
void drawInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source);
inline void drawInBands(QPainter& painter, const QRectF& target, const QImage& image) {
    drawInBands(painter, target, image, QRectF(image.rect()));
}

// Runs `draw` once for each band of `rows` device rows of `area` (in the
// device's pixels), the painter clipped to the band: an antialiased shape
// drawn that way lands as drawn at once, a few spans at a time.
void drawInDeviceBands(QPainter& painter, const QRect& area, int rows, const std::function<void()>& draw);

}  // namespace quillaro::app
