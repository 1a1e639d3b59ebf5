// Pictures put down on a device's own pixels. A picture scaled, or moved by
// a fraction of a pixel, as it is put down is sampled one way where the part
// of a frame painted again is one rectangle and another where it is several:
// a face that moves would change a little each time something beside it is
// painted again. Drawn already shifted by the fraction of a pixel it lands
// at, and at the device's scale, it is then copied pixel for pixel.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace quillaro::app {

// Where a drawing lands on a device: the fraction of a device pixel its
// corner falls at, and the device pixels to one of its units.
struct DevicePlace {
    QPointF fraction;
    qreal scale = 1;
};

// The place of a drawing whose corner is at `corner` of a painter whose
// transform to its device is `toDevice`, upright.
DevicePlace devicePlace(const QTransform& toDevice, QPointF corner);

// A clear picture, in device pixels, for a drawing of `size` (its own
// units) at `place`; `painter` on it is then made to draw in those units
// from the drawing's corner. Neither touches a widget or font: a picture
// may be drawn on another thread.
QImage devicePicture(const DevicePlace& place, QSizeF size);
void standAtCorner(QPainter& painter, const DevicePlace& place);

// Puts down `picture`, made for `place`, with the drawing's corner at
// `corner` of `painter`: pixel for pixel where the painter's device meets
// it at that scale and fraction; scaled as the painter stands otherwise.
void drawAtDevicePlace(QPainter& painter, const QImage& picture, const DevicePlace& place, QPointF corner);

}  // namespace quillaro::app
