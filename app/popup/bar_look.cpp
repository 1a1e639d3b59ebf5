/*
 * Picks the bar's colours and stroke width from the accent, the drop state and the theme.
 */
#include "app/popup/bar_look.h"

#include "app/look/palette.h"

namespace quillaro::app {

BarLook barLook(const QColor& accent, bool dropTargeted, const SpotTheme& theme) {
    // Neutral means equal to this theme's border, so a border colour kept from another scheme
    // would count as a highlight.
    const bool neutral = accent == theme.cardBorder();
    BarLook look;
    look.fill = theme.barFill();
    look.stroke = dropTargeted ? Palette::blue() : accent;
    look.strokeWidth = dropTargeted ? 2.4 : neutral ? 1.0 : 1.6;
    // The glow ignores the drop state: a neutral bar under a dragged file turns blue and 2.4 wide
    // but keeps its plain shadow.
    look.glow = neutral ? theme.shadowColor() : fadedBy(accent, 0.35);
    look.tightShadow = fadedBy(theme.shadowColor(), 0.4);
    return look;
}

}  // namespace quillaro::app
