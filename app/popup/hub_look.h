// The hub button's colours and texts: its disc, the chevron (the selected
// entry's colour while the ring is open), the amber attention dot, and the
// tooltip that says which way the ring goes.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "app/kit/animation.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

struct HubState {
    bool open = false;           // the ring is shown
    std::optional<QColor> tint;  // of the selected entry
    bool attention = false;      // a chat needs the user while the ring is closed
    bool hovering = false;
    ColorScheme scheme = ColorScheme::light;
};

struct HubLook {
    QColor disc;
    QColor discOutline;
    QColor chevron;
    QColor dot;      // the attention dot
    QColor dotRing;  // cuts the dot out of the disc's rim
    QColor shadow;
    QString help;
    QString accessibleName;
};

HubLook hubLook(const HubState& state);

namespace Hub {
inline constexpr double size = 50.4;
inline constexpr double chevronPoints = 15.3;
inline constexpr double dotSize = 9.9;
inline constexpr double dotRing = 2.2;
inline constexpr double dotOffset = 15.3;  // right of and above the centre
// A kick: the chevron jumps right and the disc squeezes, then both spring back.
inline constexpr double kickNudge = 3.5;
inline constexpr double squeezeScale = 0.93;
inline const Animation kickBack = Animation::spring(0.3, 0.4);
inline const Animation chevronChange = Animation::easeOut(0.2);
inline constexpr double hoverFade = 0.12;  // seconds of the ease-out between looks
}  // namespace Hub

}  // namespace quillaro::app
