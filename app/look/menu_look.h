// One look for the tooltips and menus Qt draws for the app (the tray menu,
// the panel's menu, the chat's copy menu and every tooltip): dark like the
// app's own surfaces, in place of the style's light defaults.
#pragma once

class QMenu;

namespace quillaro::app {

void useMenuAndTooltipLook();

// The menu's check boxes drawn as a ring of its ink, with the check inside
// when checked: the style draws an unchecked box on a dark menu as a black
// square.
void drawChecksOnTheDark(QMenu& menu);

}  // namespace quillaro::app
