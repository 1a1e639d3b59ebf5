#include "app/mascot/path_arcs.h"

#include <QLineF>
#include <QRectF>

#include <cmath>
#include <numbers>

namespace quillaro::app {

namespace {

QPointF unit(QPointF v) {
    const qreal length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

// Qt measures arc angles in degrees, counter-clockwise as seen on screen,
// where y grows downward.
qreal qtAngle(QPointF center, QPointF point) {
    return std::atan2(-(point.y() - center.y()), point.x() - center.x()) * 180.0 / std::numbers::pi;
}

}  // namespace

void arcToTangent(QPainterPath& path, QPointF corner, QPointF toward, qreal radius) {
    if (path.elementCount() == 0) {
        path.moveTo(corner);
        return;
    }
    const QPointF start = path.currentPosition();
    const QPointF back = unit(start - corner);
    const QPointF ahead = unit(toward - corner);
    const qreal cross = back.x() * ahead.y() - back.y() * ahead.x();
    const qreal dot = back.x() * ahead.x() + back.y() * ahead.y();
    if (!(radius > 0) || std::abs(cross) < 1e-9 || back.isNull() || ahead.isNull()) {
        path.lineTo(corner);
        return;
    }
    // theta: the angle at the corner between the two lines.
    const qreal theta = std::atan2(std::abs(cross), dot);
    const qreal toTangent = radius / std::tan(theta / 2);
    const QPointF first = corner + back * toTangent;
    const QPointF second = corner + ahead * toTangent;
    const QPointF center = corner + unit(back + ahead) * (radius / std::sin(theta / 2));

    const qreal startAngle = qtAngle(center, first);
    qreal sweep = qtAngle(center, second) - startAngle;
    // The arc is the short way round: less than a half turn.
    while (sweep > 180) sweep -= 360;
    while (sweep < -180) sweep += 360;
    // arcTo draws the straight part from the current point to the arc's start.
    path.arcTo(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

}  // namespace quillaro::app
