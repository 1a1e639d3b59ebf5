// For views that draw a part once into a picture and copy it after.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <algorithm>

namespace quillaro::app {

// A clear picture of `size` logical pixels at `ratio`, to paint on.
inline QImage clearPicture(QSizeF size, qreal ratio) {
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The ratio a picture copied through `painter` is drawn at: the device's
// pixels per logical pixel, at least 1.
inline qreal pictureRatio(const QPainter& painter) { return std::max<qreal>(1, painter.deviceTransform().m11()); }

}  // namespace quillaro::app
