/*
 * Pure functions that turn an agent's facts, its index, the well's size and a time into words,
 * animations and geometry; they keep no state. The index fixes the corner: 0 and 1 are on the
 * left, 2 and 3 on the right, and odd ones are lower. Wires start from the same centres and fitted
 * sizes as the chips, so the two stay joined at every well size.
 */
#include "app/panel/agents_illustration_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/mascot/path_arcs.h"

namespace quillaro::app {

namespace AgentsIllustrationRules {

QString stateWord(const AgentFacts& facts) {
    if (!facts.state) return QStringLiteral("Not installed");
    switch (*facts.state) {
    case ConnectionState::connected:
        // Work shows only on a connected agent; in any other state the connection's word wins.
        return facts.working ? QStringLiteral("Working") : QStringLiteral("Connected");
    case ConnectionState::disconnected:
        return QStringLiteral("Not connected");
    case ConnectionState::hooksDisabled:
        return QStringLiteral("Hooks off");
    case ConnectionState::cannotTell:
        return QStringLiteral("Can't tell");
    case ConnectionState::notInstalled:
        break;
    }
    return QStringLiteral("Not installed");
}

AvatarAnimation faceAnimation(int index, const AgentFacts& facts) {
    static constexpr std::array idle{AvatarAnimation::playful, AvatarAnimation::happy, AvatarAnimation::curious,
                                     AvatarAnimation::excited};
    if (!facts.connected()) return AvatarAnimation::sleeping;
    if (facts.working) return AvatarAnimation::working;
    return idle[static_cast<size_t>(index) % idle.size()];
}

PulseSpan pulseAt(double t, int index, bool working) {
    const double period = working ? 1.6 : 3.2;
    const double phase = (t + 0.7 * index) / period;
    const double p = phase - std::trunc(phase);
    // The head arrives at p = 0.8 and rests there for the last fifth of the period. A working
    // agent at index 0 with t = 0.8 has p = 0.5, so the pulse covers 0.405 to 0.625.
    const double head = std::min(1.25 * p, 1.0);
    return {std::max(head - 0.22, 0.0), head};
}

// The chips of a side lie 0.42 of the well's height apart.
double chipFit(QSizeF well) {
    constexpr double gap = 4;
    // Full size from a height of about 119 upwards, as (46 + 4) / 0.42 = 119.05; the clamp keeps a
    // tiny well from giving a negative size.
    return std::clamp((0.42 * well.height() - gap) / chipSide, 0.0, 1.0);
}

QPointF chipCentre(int index, QSizeF well) {
    const bool right = index >= 2;
    const bool lower = index % 2 == 1;
    return {(right ? 0.85 : 0.15) * well.width(), (lower ? 0.72 : 0.30) * well.height()};
}

QPointF hubCentre(QSizeF well) { return {0.5 * well.width(), 0.5 * well.height()}; }

QPainterPath wirePath(int index, QSizeF well) {
    const bool right = index >= 2;
    // The direction from the chip towards the middle. In a well of 300 × 200 the wire of chip 0
    // starts at x = 45 + 27 = 72, turns at 102 and ends at 117.
    const double side = right ? -1 : 1;
    const QPointF chip = chipCentre(index, well);
    const double midY = 0.5 * well.height();
    const double cornerX = (right ? 0.66 : 0.34) * well.width();
    // 4 points outside the chip's edge and outside the hub's.
    const double endX = 0.5 * well.width() - side * (hubSide / 2 + 4);
    QPainterPath path(QPointF(chip.x() + side * (chipFit(well) * chipSide / 2 + 4), chip.y()));
    arcToTangent(path, {cornerX, chip.y()}, {cornerX, midY}, wireRadius);
    arcToTangent(path, {cornerX, midY}, {endX, midY}, wireRadius);
    path.lineTo(endX, midY);
    return path;
}

}  // namespace AgentsIllustrationRules

}  // namespace quillaro::app
