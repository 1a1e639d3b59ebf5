/*
 * Draws a picture already shifted and scaled for its landing spot, so that putting it down is a
 * plain copy. The place from devicePlace sizes the picture and sets up its painter;
 * drawAtDevicePlace needs that same place to tell whether the copy still fits.
 */
#include "app/look/device_place.h"

#include <QPainter>

#include <cmath>

#include "app/look/draw_in_bands.h"

namespace quillaro::app {

namespace {

bool upright(const QTransform& toDevice) {
    return toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
           qFuzzyCompare(toDevice.m11(), toDevice.m22());
}

}  // namespace

DevicePlace devicePlace(const QTransform& toDevice, QPointF corner) {
    const QPointF at = toDevice.map(corner);
    // Floor rather than truncation keeps the fraction in 0 to 1 left of the origin too: -0.25
    // gives 0.75.
    return {at - QPointF(std::floor(at.x()), std::floor(at.y())), toDevice.m11()};
}

QImage devicePicture(const DevicePlace& place, QSizeF size) {
    const QSize pixels(int(std::ceil(place.fraction.x() + size.width() * place.scale)),
                       int(std::ceil(place.fraction.y() + size.height() * place.scale)));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

void standAtCorner(QPainter& painter, const DevicePlace& place) {
    painter.translate(place.fraction);
    painter.scale(place.scale, place.scale);
}

void drawAtDevicePlace(QPainter& painter, const QImage& picture, const DevicePlace& place, QPointF corner) {
    const QTransform toDevice = painter.deviceTransform();
    painter.save();
    if (upright(toDevice) && qFuzzyCompare(toDevice.m11(), place.scale)) {
        // With fraction 0.3, a corner at 20.3 gives 20 and is copied; one at 20.5 gives 20.2 and
        // is resampled below.
        const QPointF at = toDevice.map(corner) - place.fraction;
        if (std::abs(at.x() - std::round(at.x())) < 1e-3 && std::abs(at.y() - std::round(at.y())) < 1e-3) {
            // Cancels the painter's whole transform, so the target rectangle counts in device
            // pixels.
            painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
            drawInBands(painter, QRectF(at.toPoint(), picture.size()), picture);
            painter.restore();
            return;
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(corner - place.fraction / place.scale, QSizeF(picture.size()) / place.scale), picture);
    painter.restore();
}

}  // namespace quillaro::app
