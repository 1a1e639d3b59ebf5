#include "app/look/continuous_corners.h"

#include <algorithm>
#include <cmath>

#include "app/look/lerp.h"

namespace quillaro::app {

namespace {

// One corner in its own frame, in radii: `u` back along the side that comes
// in, `v` along the side that goes out. Three cubic curves from (reach, 0) to
// (0, reach), symmetric about the corner's diagonal: the continuous corner,
// and the circular arc of the same radius cut into the same three pieces (at
// 30° and 60°), which a corner eases towards where its sides are short.
struct CornerCurves {
    double reach;
    double curves[3][3][2];
};

constexpr CornerCurves kContinuous = {1.52866483,
                                      {{{1.08849323, 0}, {0.86840689, 0}, {0.63149399, 0.07491100}},
                                       {{0.37282392, 0.16905899}, {0.16905899, 0.37282392}, {0.07491100, 0.63149399}},
                                       {{0, 0.86840689}, {0, 1.08849323}, {0, 1.52866483}}}};

constexpr CornerCurves kCircular = {1,
                                    {{{0.82446334, 0}, {0.65201921, 0.04620626}, {0.5, 0.13397460}},
                                     {{0.34798079, 0.22174293}, {0.22174293, 0.34798079}, {0.13397460, 0.5}},
                                     {{0.04620626, 0.65201921}, {0, 0.82446334}, {0, 1}}}};

// How continuous a corner of `radius` can be with `half` the shorter side:
// 1 where its whole reach fits, 0 (circular) at a radius of `half`.
double smoothness(double radius, double half) {
    return std::clamp((half - radius) / ((kContinuous.reach - 1) * radius), 0.0, 1.0);
}

// A usable radius: not a number and negative ones are none, and none is more
// than half the shorter side.
double limited(double radius, double half) { return std::isnan(radius) ? 0 : std::clamp(radius, 0.0, half); }

struct Corner {
    QPointF at, back, out;
    double radius;
};

void addCorner(QPainterPath& path, const Corner& c, double half, bool first) {
    const auto point = [&c](double u, double v) { return c.at + c.radius * (u * c.back + v * c.out); };
    const auto to = [&path, first](QPointF p) { first ? path.moveTo(p) : path.lineTo(p); };
    if (c.radius <= 0) {
        to(c.at);
        return;
    }
    const double t = smoothness(c.radius, half);
    to(point(lerp(kCircular.reach, kContinuous.reach, t), 0));
    for (int i = 0; i < 3; ++i) {
        const auto& from = kCircular.curves[i];
        const auto& into = kContinuous.curves[i];
        const auto at = [&](int k) { return point(lerp(from[k][0], into[k][0], t), lerp(from[k][1], into[k][1], t)); };
        path.cubicTo(at(0), at(1), at(2));
    }
}

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, const CornerRadii& radii) {
    QPainterPath path;
    const QRectF box = rect.normalized();
    if (!(box.width() > 0 && box.height() > 0) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return path;
    const double half = std::min(box.width(), box.height()) / 2;
    // Counter-clockwise on the screen from the right side, as addRoundedRect goes.
    const Corner corners[] = {
        {box.topRight(), {0, 1}, {-1, 0}, limited(radii.topRight, half)},
        {box.topLeft(), {1, 0}, {0, 1}, limited(radii.topLeft, half)},
        {box.bottomLeft(), {0, -1}, {1, 0}, limited(radii.bottomLeft, half)},
        {box.bottomRight(), {-1, 0}, {0, -1}, limited(radii.bottomRight, half)},
    };
    path.reserve(41);
    for (const Corner& corner : corners) addCorner(path, corner, half, &corner == corners);
    path.closeSubpath();
    return path;
}

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    return continuousRoundedRect(rect, CornerRadii{radius, radius, radius, radius});
}

QPainterPath continuousCapsule(const QRectF& rect) {
    return continuousRoundedRect(rect, std::min(std::abs(rect.width()), std::abs(rect.height())) / 2);
}

double continuousCornerReach(const QRectF& rect, double radius) {
    const double half = std::min(std::abs(rect.width()), std::abs(rect.height())) / 2;
    const double r = limited(radius, half);
    return r > 0 ? r * lerp(kCircular.reach, kContinuous.reach, smoothness(r, half)) : 0;
}

std::optional<double> continuousCornerRadius(const QPainterPath& path) {
    if (path.elementCount() < 4 || !path.elementAt(0).isMoveTo() || !path.elementAt(1).isCurveTo())
        return std::nullopt;
    // The top right corner starts down its side at reach × radius, and its
    // first control point lies on that side too: their ratio tells how
    // continuous the corner is, and with that, its radius.
    const QRectF bounds = path.boundingRect();
    const double reach = path.elementAt(0).y - bounds.top(), control = path.elementAt(1).y - bounds.top();
    if (!(reach > 0)) return std::nullopt;
    const double q = control / reach;
    const double c0 = kCircular.curves[0][0][0], grow = kContinuous.curves[0][0][0] - c0;
    const double t = std::clamp((c0 - q) / (q * (kContinuous.reach - 1) - grow), 0.0, 1.0);
    const double radius = reach / lerp(kCircular.reach, kContinuous.reach, t);
    if (!(path == continuousRoundedRect(bounds, radius))) return std::nullopt;
    return radius;
}

}  // namespace quillaro::app
