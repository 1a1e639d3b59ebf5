#include "app/look/draw_in_bands.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillaro::app {

void drawInBands(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    constexpr double kBand = kRowsDrawnAtOnce;  // as a length in device pixels
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        // Turned, a band of the image's rows covers as many device rows as
        // the image is wide: the device's rows are banded instead.
        const QRect area = toDevice.mapRect(target).toAlignedRect();
        drawInDeviceBands(painter, area, int(kBand), [&] { painter.drawImage(target, image, source); });
        return;
    }
    const double scale = target.height() / source.height();
    const auto at = [&](double row) { return target.top() + (row - source.top()) * scale; };
    const double grown = scale * std::abs(painter.deviceTransform().m22());
    if (grown <= 1) {
        for (double top = source.top(); top < source.bottom(); top += kBand) {
            const double rows = std::min(kBand, source.bottom() - top);
            painter.drawImage(QRectF(target.left(), at(top), target.width(), rows * scale), image,
                              QRectF(source.left(), top, source.width(), rows));
        }
        return;
    }
    // A picture drawn larger than it is (a small blurred one) goes in fewer
    // of its rows a band. Each band reads a row past its edges and is cut to
    // its own rows, so that a smooth scaling blends across a band's edge as
    // across any other row; the cut reaches past the picture's own edges,
    // which the drawing bounds.
    const double perBand = std::max(1.0, std::floor(kBand / grown));
    for (double top = source.top(); top < source.bottom(); top += perBand) {
        const double bottom = std::min(top + perBand, source.bottom());
        const double from = std::max(source.top(), top - 1), to = std::min(source.bottom(), bottom + 1);
        const double cutTop = top == source.top() ? at(top) - 1 : at(top);
        const double cutBottom = bottom == source.bottom() ? at(bottom) + 1 : at(bottom);
        painter.save();
        painter.setClipRect(QRectF(target.left() - 1, cutTop, target.width() + 2, cutBottom - cutTop), Qt::IntersectClip);
        painter.drawImage(QRectF(target.left(), at(from), target.width(), at(to) - at(from)), image,
                          QRectF(source.left(), from, source.width(), to - from));
        painter.restore();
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
