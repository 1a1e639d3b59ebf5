// One look for the tooltips and menus Qt draws for the app (the tray menu,
// the panel's menu, the chat's copy menu and every tooltip): dark like the
// app's own surfaces, in place of the style's light defaults.
#pragma once

namespace quillaro::app {

void useMenuAndTooltipLook();

}  // namespace quillaro::app
