// What the agents illustration draws for each agent, apart from painting:
// where its chip and wire sit in the well, the word its label shows, the
// face its chip plays and where the pulse on its wire is at a moment.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>

#include "app/mascot/avatar_animation.h"
#include "app/store/view_types.h"

namespace quillaro::app {

namespace AgentsIllustrationRules {

inline constexpr double chipSide = 46;
inline constexpr double hubSide = 58;
inline constexpr double wireRadius = 12;
// Seconds from 1970 to 2001-01-01: the looping drawings' phases count from there.
inline constexpr double phaseOrigin = 978'307'200;

struct AgentFacts {
    std::optional<quillaro::app::ConnectionState> state;  // none: no entry
    bool working = false;  // one of its chats is at work

    bool connected() const { return state == quillaro::app::ConnectionState::connected; }
};

// "Working", "Connected", "Not connected", "Hooks off" or "Not installed".
QString stateWord(const AgentFacts& facts);
AvatarAnimation faceAnimation(int index, const AgentFacts& facts);

// The stretch of the wire the pulse covers, as shares of its length.
struct PulseSpan {
    double tail = 0;
    double head = 0;
};
// At `t` seconds since 2001-01-01, for the agent at `index`.
PulseSpan pulseAt(double t, int index, bool working);

// The share of its full side a chip takes in `well`: in a well too short for
// two chips of a side at full size (a panel on a small screen), both shrink
// so that they keep a gap between them.
double chipFit(QSizeF well);
QPointF chipCentre(int index, QSizeF well);
QPointF hubCentre(QSizeF well);
// From just outside the chip, level, turning with rounded corners to the
// hub's middle height, then level into the hub.
QPainterPath wirePath(int index, QSizeF well);

}  // namespace AgentsIllustrationRules

}  // namespace quillaro::app
