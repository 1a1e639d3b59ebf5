// The rounded rectangle of every surface: continuous corners, whose
// curvature eases in from the straight sides instead of jumping to a
// circular arc. A corner reaches 1.53 × its radius along each side. Where a
// side is too short for that, the corner eases towards the plain circular arc
// as the radius nears half the shorter side, so a shape that grows or shrinks
// never jumps, and at half the shorter side the rectangle is a capsule.
#pragma once

#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace quillaro::app {

struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
};

// A radius that is negative, not a number or none (0) gives a square corner;
// one past half the shorter side is held there. An empty rectangle gives an
// empty path. The outline turns the way Qt's own rounded rectangles do.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
QPainterPath continuousRoundedRect(const QRectF& rect, const CornerRadii& radii);
// A rectangle whose ends are half circles: the radius is half the shorter side.
QPainterPath continuousCapsule(const QRectF& rect);

// How far along each side of `rect` a corner of `radius` reaches.
double continuousCornerReach(const QRectF& rect, double radius);
// The radius of `path` when it is exactly continuousRoundedRect(its bounds,
// that radius) with a radius above 0; none for any other path.
std::optional<double> continuousCornerRadius(const QPainterPath& path);

}  // namespace quillaro::app
