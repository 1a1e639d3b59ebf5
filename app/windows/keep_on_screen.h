// After the screens changed (a resize, an output gone, a new scale), a
// window pulled back inside the screen it lies on, so that no one is left
// without a way to reach it.
#pragma once

namespace quillaro::app {

class CursorPanel;
class Screens;

// The window's card (the window less `margin`, kept for a shadow) keeps its
// top-left corner and comes 8 inside the visible frame of the screen its
// centre is on, or of the primary screen when none holds it.
void keepOnScreen(CursorPanel& window, const Screens& screens, int margin = 0);

}  // namespace quillaro::app
