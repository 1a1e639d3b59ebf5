#include "app/look/draw_in_bands.h"

#include <QPainter>

#include <algorithm>

namespace quillaro::app {

void drawInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    constexpr double kBand = 40;  // image rows; drawn about as tall
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        // Turned, a band of the image's rows covers as many device rows as
        // the image is wide: the device's rows are banded instead.
        const QRect area = toDevice.mapRect(target).toAlignedRect();
        drawInDeviceBands(painter, area, int(kBand), [&] { painter.drawImage(target, image, source); });
        return;
    }
    const double scale = target.height() / source.height();
    for (double top = source.top(); top < source.bottom(); top += kBand) {
        const double rows = std::min(kBand, source.bottom() - top);
        const QRectF band(target.left(), target.top() + (top - source.top()) * scale, target.width(), rows * scale);
        painter.drawImage(band, image, QRectF(source.left(), top, source.width(), rows));
    }
}

void drawInDeviceBands(QPainter& painter, const QRect& area, int rows, const std::function<void()>& draw) {
    const QTransform world = painter.worldTransform();
    const QTransform toDevice = painter.deviceTransform();
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        // The clip is set in the device's pixels, the drawing done as the painter stood.
        painter.setWorldTransform(toDevice.inverted() * world);
        painter.setClipRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        painter.setWorldTransform(world);
        draw();
        painter.restore();
    }
}

}  // namespace quillaro::app
