/*
 * Maps a hub state to colours and texts, with no state of its own, so HubButton can ask for looks
 * it is not in and blend them. The attention flag is not read here.
 */
#include "app/popup/hub_look.h"

#include "app/look/palette.h"

namespace quillaro::app {

HubLook hubLook(const HubState& state) {
    const SpotTheme theme{state.scheme};
    const bool dark = state.scheme == ColorScheme::dark;
    HubLook look;
    look.disc = state.hovering ? grey(dark ? 0.2 : 0.96) : theme.barFill();
    look.discOutline = theme.cardBorder();
    // Open, the chevron takes the entry's tint, or the primary text colour without one, and
    // hovering changes nothing; closed, hovering lifts it from secondary to primary.
    if (state.open)
        look.chevron = state.tint.value_or(theme.primaryText());
    else
        look.chevron = state.hovering ? theme.primaryText() : theme.secondaryText();
    look.dot = Palette::amber();
    look.dotRing = theme.barFill();
    look.shadow = theme.shadowColor();
    look.help = state.open ? QStringLiteral("Hide sessions (←)") : QStringLiteral("Show sessions (↓)");
    look.accessibleName = state.open ? QStringLiteral("Hide sessions") : QStringLiteral("Show sessions");
    return look;
}

}  // namespace quillaro::app
