/*
 * Takes the pointer's screen, or the nearest one, shrinks it by the inset and fits the card into
 * what is left: right of and below the pointer first, flipped to the other side where that
 * overflows, then clamped to the area.
 */
#include "app/windows/popup_placement.h"

#include <algorithm>
#include <limits>

namespace quillaro::app::PopupPlacement {
namespace {

// Minimum edges included, maximum edges excluded.
bool holds(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

double squaredDistance(const QRectF& r, QPointF p) {
    const double dx = p.x() < r.left() ? r.left() - p.x() : (p.x() > r.right() ? p.x() - r.right() : 0);
    const double dy = p.y() < r.top() ? r.top() - p.y() : (p.y() > r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

// The list must not be empty, as front() is read; frame returns early for that case.
const QRectF& screenFor(const std::vector<QRectF>& screens, QPointF p) {
    for (const QRectF& s : screens)
        if (holds(s, p)) return s;
    const QRectF* best = &screens.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QRectF& s : screens) {
        const double d = squaredDistance(s, p);
        if (d < bestDistance) {  // strictly nearer: of equals the earlier wins
            best = &s;
            bestDistance = d;
        }
    }
    return *best;
}

}  // namespace

// In this space QRectF's top() is the minimum y and bottom() the maximum y.
QRectF frame(QPointF p, QSizeF requested, const std::vector<QRectF>& screens, double inset, double gap) {
    if (screens.empty()) return {p, requested};
    const QRectF& s = screenFor(screens, p);
    // At most a quarter of the shorter side goes from each edge: a 40 by 20 screen with inset 8
    // loses 5.
    const double margin = std::max(std::min(s.width(), s.height()) / 4, 0.0);
    const double e = std::min(inset, margin);
    const QRectF area = s.adjusted(e, e, -e, -e);
    const double w = std::min(requested.width(), area.width());
    const double h = std::min(requested.height(), area.height());

    double x = p.x() + gap;
    double y = p.y() - gap - h;
    // On a 1000 by 800 screen at the origin, with inset 8 and gap 10, a 200 by 300 card for a
    // pointer at (900, 100) flips both ways, to (690, 110).
    if (area.right() < x + w) x = p.x() - gap - w;
    if (y < area.top()) y = p.y() + gap;
    x = std::min(std::max(x, area.left()), area.right() - w);
    y = std::min(std::max(y, area.top()), area.bottom() - h);
    return {x, y, w, h};
}

}  // namespace quillaro::app::PopupPlacement
