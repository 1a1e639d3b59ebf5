/*
 * Blends position, size and corner radius linearly between a start and an end rectangle.
 */
#include "app/popup/reveal_shape.h"

#include <algorithm>

#include "app/look/continuous_corners.h"
#include "app/look/lerp.h"

namespace quillaro::app {

namespace {

QRectF between(const QRectF& from, const QRectF& to, double p) {
    return {lerp(from.x(), to.x(), p), lerp(from.y(), to.y(), p), lerp(from.width(), to.width(), p),
            lerp(from.height(), to.height(), p)};
}

RoundedOutline outline(const QRectF& rect, double radius) {
    // A corner never exceeds half the shorter side, which would make the outline overlap itself.
    return {rect, std::min({radius, rect.width() * 0.5, rect.height() * 0.5})};
}

}  // namespace

QPainterPath RoundedOutline::path() const {
    const QPainterPath path = continuousRoundedRect(rect, corner);
    return path;
}

RoundedOutline revealShape(double progress, const QRectF& from, const QRectF& in) {
    // For a face 60 wide the corner goes from 30 to 20, and is 25 halfway.
    const double start = from.width() * 0.5;
    return outline(between(from, in, progress), start + progress * (20 - start));
}

RoundedOutline barRevealShape(double progress, const QRectF& from, const QRectF& to) {
    // For a face 60 wide and a bar 50 high it goes from 27 to 25.
    const double start = from.width() * 0.45;
    return outline(between(from, to, progress), start + progress * (to.height() * 0.5 - start));
}

}  // namespace quillaro::app
