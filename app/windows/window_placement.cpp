/*
 * Computes window rectangles from the pointer, an anchor or a screen frame, holding no state, so
 * the same input gives the same place. The space is y-up while QRectF is built for y-down: here
 * top() is a rectangle's lower edge on screen and bottom() its upper one. Most placements take a
 * wished-for position first and then pull it inside the visible frame; the order of min and max
 * decides which edge wins when the frame is too small.
 */
#include "app/windows/window_placement.h"

#include <algorithm>

namespace quillaro::app::WindowPlacement {

namespace {

// Lower bound first, so the upper bound wins when the range is empty.
double clampUpperWins(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

double spotlightScale(const QRectF& v) {
    // The tighter side decides: a frame 800 by 900 gives 784 / 891, about 0.88. Below a scale of
    // 0.25 the card shrinks no further and may overhang the frame.
    const double k = std::min((v.width() - 16) / spotlightSize.width(), (v.height() - 16) / spotlightSize.height());
    return std::clamp(k, 0.25, 1.0);
}

QRectF spotlightRoom(const QRectF& frame, const QRectF& visibleFrame) {
    // On a 1920 by 1080 screen with only 200 of height left visible, the scales are 184 / 408.6 =
    // 0.45 and 1, so the whole screen is used.
    return spotlightScale(visibleFrame) < spotlightScale(frame) / 2 ? frame : visibleFrame;
}

QRectF spotlightFrame(const QRectF& v, const std::optional<QRectF>& keepClear) {
    const double k = spotlightScale(v);
    const QSizeF s = spotlightSize * k;
    const QRectF bar(spotlightBar.topLeft() * k, spotlightBar.size() * k);
    const QRectF area = v.adjusted(8, 8, -8, -8);
    // v.bottom() is the top edge in this y-up space; so is area.bottom().
    const double centred = v.center().x() - (bar.left() + spotlightArrow.right() * k) / 2;
    // The outer max lets the left edge win when the card is wider than the area.
    const double x = std::max(std::min(centred, area.right() - s.width()), area.left());
    // The card's lower edge, worked back from the bar's top: on a frame 900 high from 0, 900 - 234
    // + 118.8 - 408.6 = 376.2, which puts the bar's top at 666.
    const double barTop = v.bottom() - 0.26 * v.height() + bar.top() - s.height();
    const double y = std::max(std::min(barTop, area.bottom() - s.height()), area.top());
    const QRectF placed(QPointF(x, y), s);
    if (!keepClear || !placed.intersects(*keepClear)) return placed;
    // What shows of the card on a first opening, the bar and the toast above
    // it: its edges in this space, from the card's bottom edge.
    const double low = s.height() - bar.bottom(), high = s.height() - bar.top() + spotlightToastReach * k;
    const auto covered = [&](double at) {
        const QRectF shown = QRectF(x + bar.left(), at + low, spotlightArrow.right() * k - bar.left(), high - low) & *keepClear;
        return shown.width() * shown.height();
    };
    // `low` and `high` are heights over the card's lower edge, 239.4 and 325.8 at scale 1. Taking
    // them off leaves the bar's foot 8 over the window to avoid, or the toast's head 8 under it.
    const double above = keepClear->bottom() + 8 - low;
    const double below = keepClear->top() - 8 - high;
    const double foot = area.top() - low;
    const auto fits = [&](double at) { return at >= area.top() && at + s.height() <= area.bottom(); };
    const auto topInside = [&](double at) { return at + s.height() <= area.bottom(); };
    if (fits(above)) return {QPointF(x, above), s};
    if (fits(below)) return {QPointF(x, below), s};
    // The card's lower part may hang past the frame here; only the bar's foot must stay inside the
    // area.
    if (topInside(below) && below + low >= area.top()) return {QPointF(x, below), s};
    // Strictly less, so on a tie the usual place is kept.
    if (topInside(foot) && covered(foot) < covered(y)) return {QPointF(x, foot), s};
    return placed;
}

QRectF pinnedResize(const QRectF& old, QSizeF size, const QRectF* v) {
    double x = old.left();
    // bottom() is the upper edge on screen, so the height is taken from there to keep the top-left
    // corner still.
    double y = old.bottom() - size.height();
    if (v) {
        // The min comes last: a card too large for the frame keeps its right and upper edges
        // inside and overhangs at the left and below.
        x = std::min(std::max(x, v->left() + 8), v->right() - size.width() - 8);
        y = std::min(std::max(y, v->top() + 8), v->bottom() - size.height() - 8);
    }
    return {QPointF(x, y), size};
}

QRectF sessionWindowFrame(const QRectF& anchor, int n, const QRectF& v) {
    // Cut down to the frame, the window keeps within it: a window manager
    // may push one that reaches past the screen's edge further in.
    const QSizeF s = v.isEmpty() ? sessionWindowSize : sessionWindowSize.boundedTo(v.size());
    // A side cut down to the frame gets no allowance; a full-size side may reach 4 past it.
    const double overX = s.width() < sessionWindowSize.width() ? 0 : 4;
    const double overY = s.height() < sessionWindowSize.height() ? 0 : 4;
    const double x = anchor.center().x() - s.width() / 2 + sessionCascade * n;
    // Subtracted because y grows upwards: with n = 2 the window lies 52 lower and 52 further
    // right.
    const double y = anchor.center().y() - s.height() / 2 - sessionCascade * n;
    return {QPointF(clampUpperWins(x, v.left() - overX, v.right() - s.width() + overX),
                    clampUpperWins(y, v.top() - overY, v.bottom() - s.height() + overY)),
            s};
}

QPointF sessionWindowOrigin(const QRectF& anchor, const QRectF& frame) {
    const double ux = (anchor.center().x() - frame.left()) / frame.width();
    // Turned over, as the unit point counts from the window's upper edge. An anchor outside the
    // clamped window ends on its border.
    const double uy = 1 - (anchor.center().y() - frame.top()) / frame.height();
    return {std::clamp(ux, 0.0, 1.0), std::clamp(uy, 0.0, 1.0)};
}

double chipWidth(int entries, double width) { return std::max(entries < 2 ? 320.0 : 330.0, width); }

QRectF chipFrame(QPointF p, int entries, const QRectF& v, double width) {
    const double w = chipWidth(entries, width);
    const double h = 48;
    double x = p.x() + 22;
    // With the pointer at 1200 on a frame ending at 1440, 1222 + 320 overruns, so the chip starts
    // at 1200 - 320 - 12 = 868.
    if (x + w > v.right()) x = p.x() - w - 12;
    double y = p.y() - 54;
    // `y` is the chip's lower edge: 48 high, it ends 6 below the pointer, or starts 14 above it
    // when flipped.
    if (y < v.top()) y = p.y() + 14;
    return {x, y, w, h};
}

namespace {

enum class Row { top, middle, bottom };

Row rowOf(NotificationCorner corner) {
    using C = NotificationCorner;
    if (corner == C::topLeft || corner == C::topRight || corner == C::top) return Row::top;
    if (corner == C::bottomLeft || corner == C::bottomRight || corner == C::bottom) return Row::bottom;
    return Row::middle;
}

}  // namespace

QRectF notificationArea(const NotificationPlace& place, const QRectF& v) {
    using C = NotificationCorner;
    const double w = std::min(notificationRoom.width(), v.width()), h = std::min(notificationRoom.height(), v.height());
    const C corner = place.corner;
    // Centred unless the place names a side, so the offset counts only along an axis that is tied
    // to an edge.
    double x = v.center().x() - w / 2;
    if (corner == C::topLeft || corner == C::bottomLeft || corner == C::left) x = v.left() + place.offset.x();
    if (corner == C::topRight || corner == C::bottomRight || corner == C::right) x = v.right() - w - place.offset.x();
    // y up: the screen's top edge is the frame's largest y.
    double y = v.center().y() - h / 2;
    if (rowOf(corner) == Row::top) y = v.bottom() - h - place.offset.y();
    if (rowOf(corner) == Row::bottom) y = v.top() + place.offset.y();
    return {x, y, w, h};
}

QRectF clearOfNotifications(const QRectF& frame, const QRectF& v, std::optional<NotificationPlace> place,
                            const std::vector<QRectF>& onScreen) {
    if (!place) return frame;
    QRectF area = notificationArea(*place, v);
    // The union is one bounding rectangle, so it also takes in gaps between the notifications.
    for (const QRectF& shown : onScreen)
        if (shown.intersects(v)) area |= shown & v;
    if (!frame.intersects(area)) return frame;
    constexpr double gap = 8;
    const Row row = rowOf(place->corner);
    const bool below = row == Row::top || (row == Row::middle && frame.center().y() < area.center().y());
    QRectF moved = frame;
    // moveTop sets the lower edge here and keeps the size, leaving the frame's upper edge 8 under
    // the area.
    if (below) moved.moveTop(area.top() - gap - frame.height());
    else moved.moveTop(area.bottom() + gap);
    if (moved.top() >= v.top() && moved.bottom() <= v.bottom()) return moved;
    // The sideways try starts from the original frame, so its height on screen stays as asked.
    moved = frame;
    if (frame.center().x() < area.center().x()) moved.moveRight(area.left() - gap);
    else moved.moveLeft(area.right() + gap);
    return moved.left() >= v.left() && moved.right() <= v.right() ? moved : frame;
}

QRectF glowFrame(QPointF m, QSizeF s, QPointF hot) {
    // The image's upper edge is at m.y + hot.y. For a pointer at (100, 100), a 24 by 24 image and
    // hot spot (4, 4), the image starts at (96, 80) and the glow at (78, 62), 60 wide.
    return QRectF(m.x() - hot.x(), m.y() + hot.y() - s.height(), s.width(), s.height())
        .adjusted(-glowGrowth, -glowGrowth, glowGrowth, glowGrowth);
}

IntroGeometry panelIntro(QPointF pointer, const QRectF& card) {
    const QPointF p(pointer.x() - card.left(), card.bottom() - pointer.y());
    // Only the face is clamped, not the pointer: at p.x = 10 its centre moves to 46 and its left
    // edge to 4.
    const QPointF c(std::min(card.width() - 46, std::max(46.0, p.x())), std::min(card.height() - 46, std::max(46.0, p.y())));
    return {p, QRectF(c.x() - 42, c.y() - 42, 84, 84)};
}

IntroGeometry spotlightIntro() {
    const QPointF c = spotlightAvatar.center();
    return {c, QRectF(c.x() - 42, c.y() - 42, 84, 84)};
}

IntroGeometry stillIntro() { return {QPointF(0, 0), QRectF(12, 10, 32, 32)}; }

}  // namespace quillaro::app::WindowPlacement
