#include "app/look/draw_in_bands.h"

#include <QPainter>

#include <algorithm>

namespace quillaro::app {

void drawInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    constexpr double kBand = 40;  // image rows; drawn about as tall
    const double scale = target.height() / source.height();
    for (double top = source.top(); top < source.bottom(); top += kBand) {
        const double rows = std::min(kBand, source.bottom() - top);
        const QRectF band(target.left(), target.top() + (top - source.top()) * scale, target.width(), rows * scale);
        painter.drawImage(band, image, QRectF(source.left(), top, source.width(), rows));
    }
}

}  // namespace quillaro::app
