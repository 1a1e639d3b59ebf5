/*
 * Turns a selection position and a reveal into the ring's geometry, and an entry into its texts
 * and colours, keeping no state between calls. Positions go through one polar mapping, so faces,
 * dots and hover targets share the same arc. Building an entry first places its face at rest, then
 * adds hover and bump, and last pushes its card clear of neighbouring faces. Entries too faint to
 * see are dropped along the way, so results are optional or shorter than the count.
 */
#include "app/popup/ring_layout.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/look/palette.h"

namespace quillaro::app::RingLayout {

// Both limits are exclusive, and the canvas's right edge is not tested here.
bool inBand(QPointF point) { return point.x() > bandLeft && std::abs(point.y() - centre.y()) < bandHalfHeight; }

QRectF band(const QRectF& canvas) {
    return canvas & QRectF(QPointF(bandLeft, centre.y() - bandHalfHeight),
                           QPointF(canvas.right(), centre.y() + bandHalfHeight));
}

QPointF onArc(double degrees, double distance) {
    // Canvas y grows downwards, so positive angles, those of entries after the selection, lie
    // below the centre.
    const double a = degrees * std::numbers::pi / 180;
    return {centre.x() + std::cos(a) * distance, centre.y() + std::sin(a) * distance};
}

namespace {

// Where entry `index` and its face go, at rest (no hover, no bump); false
// when it is not visible enough to be built.
bool placeFace(Item& it, int index, double pos, double reveal) {
    it.index = index;
    it.distance = std::abs(index - pos);
    // The cap keeps the divisor below at 0.55 or more. Two steps away at reveal 0.64, the delay is
    // 0.28 and the entry's own reveal is 0.36 / 0.72 = 0.5; its visibility is then about 0.286 ×
    // 0.5 = 0.14.
    const double delay = std::min(0.14 * it.distance, 0.45);
    it.reveal = std::clamp((reveal - delay) / (1 - delay), 0.0, 1.0);
    it.visibility = std::max(0.0, 1 - it.distance / fadeSteps) * it.reveal;
    // On false the angle, centre and everything after them are still at their defaults, so the
    // caller must discard the item.
    if (it.visibility <= hiddenBelow) return false;
    it.angle = (index - pos) * stepDegrees;
    it.centre = onArc(it.angle, it.reveal * radius);
    it.closeness = std::max(0.0, 1 - it.distance);
    it.size = (1 + 0.3 * it.closeness) * faceSize;
    applyLift(it, 0, 0);
    return true;
}

}  // namespace

std::optional<Item> item(int index, int count, double pos, double reveal, std::optional<int> hover, double pop) {
    Item it;
    if (!placeFace(it, index, pos, reveal)) return std::nullopt;
    const double c = it.closeness;
    it.lift = hover == index && c < 0.5;
    applyLift(it, it.lift ? 1 : 0, pop);
    it.saturation = 0.6 + 0.4 * c;
    it.glowOpacity = 0.38 * c;
    // A label starts clear of its own face and of a neighbour's at its
    // height: the front face, larger, would reach into the labels beside it.
    double lead = it.centre.x() + it.size / 2;
    // Neighbours are measured at rest, so hovering or bumping a face never shifts the cards. With
    // position 0 at full reveal, entry 2 has its own edge at x 602.7, but entry 1's face is only
    // 31.1 higher, within 14.4 + 18, so the card starts from that face's edge at 630.7.
    for (int n : {index - 1, index + 1}) {
        Item near;
        if (n < 0 || n >= count || !placeFace(near, n, pos, reveal)) continue;
        const double half = near.size * near.scale / 2;
        if (std::abs(near.centre.y() - it.centre.y()) < half + labelHalfHeight)
            lead = std::max(lead, near.centre.x() + half);
    }
    it.cardCentre = {lead + cardGap + cardWidth / 2, it.centre.y()};
    it.cardRotation = 0.28 * it.angle;
    return it;
}

// Needs the closeness set first. Scale and rise are overwritten, not accumulated, so a caller may
// apply an animated lift over an item already built.
void applyLift(Item& it, double amount, double pop) {
    const double c = it.closeness;
    // The bump is added after the lift's factor and weighted by closeness: a front face at full
    // bump has scale 1.18 + 0.16 = 1.34, while one a step away is not bumped.
    it.scale = (1 + 0.18 * c) * (1 + 0.12 * amount) + c * pop * 0.16;
    it.rise = 1.8 * amount;
}

// Skipped entries leave no gap, so a place in the result is not an entry's number; use the item's
// index.
std::vector<Item> items(int count, double pos, double reveal, std::optional<int> hover, double pop) {
    std::vector<Item> built;
    for (int i = 0; i < count; ++i)
        if (auto it = item(i, count, pos, reveal, hover, pop)) built.push_back(*it);
    return built;
}

std::vector<Dot> dots(int count, double pos, double reveal) {
    std::vector<Dot> built;
    for (int j = 0; j + 1 < count; ++j) {
        // A dot sits half a step past entry `j`: with position 0 the first is at 14°, with opacity
        // 0.82 × 0.8 = 0.66 at full reveal. Dots follow the shared reveal, without the faces'
        // delay.
        const double between = j + 0.5 - pos;
        const double f = std::max(0.0, 1 - std::abs(between) / fadeSteps);
        if (reveal * f <= hiddenBelow) continue;
        built.push_back({onArc(between * stepDegrees, reveal * radius), reveal * f * 0.8});
    }
    return built;
}

double trackExtent(double reveal) { return trackDegrees * std::clamp(reveal, 0.0, 1.0); }

std::optional<int> hovered(QPointF point, int count, double pos) {
    std::optional<int> best;
    // Starting from the reach makes it an exclusive limit; the strict comparison below also lets
    // the earlier entry keep a tie.
    double bestDistance = hoverReach;
    for (int i = 0; i < count; ++i) {
        // Stops short of the fade's end, so the faintest faces cannot be hovered.
        if (std::abs(i - pos) >= hoverSteps) continue;
        const double d = QLineF(point, onArc((i - pos) * stepDegrees, radius)).length();
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QColor statusColor(SessionStatus status) {
    switch (status) {
        case SessionStatus::working: {
            QColor c = Palette::text();
            c.setAlphaF(0.75f);
            return c;
        }
        case SessionStatus::needsPermission: return Palette::amber();
        case SessionStatus::waitingReply: return Palette::blue();
        case SessionStatus::finished: return Palette::green();
        case SessionStatus::error: return Palette::red();
        case SessionStatus::idle:
        case SessionStatus::ended: return Palette::muted();
    }
    return Palette::muted();
}

bool urgent(const DialEntry& entry) { return entry.needing >= 1 || entry.status == SessionStatus::error; }

std::vector<CaptionPiece> caption(const DialEntry& entry, const SpotTheme& theme) {
    const QColor grey = theme.secondaryText();
    const QString separator = QStringLiteral(" · ");
    // Waiting chats take precedence over working ones: three chats with two waiting read "3 chats
    // · 2 need you", whatever else is running.
    if (entry.isAgent) {
        std::vector<CaptionPiece> pieces{
            {entry.count == 1 ? QStringLiteral("1 chat") : QString::number(entry.count) + QStringLiteral(" chats"),
             grey}};
        if (entry.needing >= 1)
            pieces.push_back(
                {separator + QString::number(entry.needing) + QStringLiteral(" need you"), statusColor(entry.status)});
        else if (entry.status == SessionStatus::working)
            pieces.push_back({separator + QStringLiteral("working"), grey});
        return pieces;
    }
    // A chat that Quillaro let go as it quit did not finish on its own: it
    // reads as its cards say, paused.
    if (entry.target.letGoNotice && entry.status != SessionStatus::ended && !urgent(entry))
        return {{displayName(entry.agent) + separator, grey}, {QStringLiteral("Paused"), grey}};
    return {{displayName(entry.agent) + separator, grey},
            {statusLabel(entry.status), urgent(entry) ? statusColor(entry.status) : grey}};
}

QString title(const DialEntry& entry) { return entry.isAgent ? displayName(entry.agent) : entry.target.title; }

}  // namespace quillaro::app::RingLayout
