/*
 * Renders a drawing callback into an image in device pixels and puts that image back through the
 * painter. The copy inverts the device transform, so keepable has to hold first; one rectangle
 * from deviceArea then serves both the drawing and the copy.
 */
#include "app/look/kept_drawing.h"

#include <QPainter>

#include "app/look/draw_in_bands.h"

namespace quillaro::app::kept_drawing {

bool keepable(const QPainter& painter) {
    return painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.deviceTransform().isInvertible();
}

QRect deviceArea(const QPainter& painter, const QRectF& bounds) {
    // The pixel added on each side gives antialiased edges room: 10.2 to 19.5 aligns to 10 to 20
    // and becomes 9 to 21.
    return painter.deviceTransform().mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QImage drawn(const QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // At the device's ratio: the drawing chooses its own kept pictures by it.
    picture.setDevicePixelRatio(ratio);
    {
        QPainter p(&picture);
        p.setRenderHints(painter.renderHints());
        p.setOpacity(painter.opacity());
        p.setFont(painter.font());
        p.setPen(painter.pen());
        p.setBrush(painter.brush());
        // Applied left to right: device x 140 with the area at 100 becomes 40, then 20 at ratio 2,
        // which the picture's own ratio doubles back to pixel 40.
        p.setTransform(painter.deviceTransform() * QTransform::fromTranslate(-area.left(), -area.top()) *
                       QTransform::fromScale(1 / ratio, 1 / ratio));
        draw(p);
    }
    picture.setDevicePixelRatio(1);
    return picture;
}

void copy(QPainter& painter, const QRect& area, const QImage& picture) {
    painter.save();
    // From here on in the device's pixels; the opacity is the picture's own.
    painter.setWorldTransform(painter.deviceTransform().inverted() * painter.worldTransform());
    painter.setOpacity(1);
    drawInBands(painter, QRectF(area), picture);
    painter.restore();
}

}  // namespace quillaro::app::kept_drawing
