/*
 * Takes the margin off the window's frame, pins the card that remains to a visible frame and puts
 * the margin back around the result.
 */
#include "app/windows/keep_on_screen.h"

#include "app/platform/screens.h"
#include "app/windows/cursor_panel.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

void keepOnScreen(CursorPanel& window, const Screens& screens, int margin) {
    const ScreenSpace space = screens.space();
    const double m = margin;
    const QRectF card = window.frame(space).adjusted(m, m, -m, -m);
    const auto screen = screens.screenAt(card.center());
    if (!screen) return;
    const QRectF kept = WindowPlacement::pinnedResize(card, card.size(), &screen->visibleFrame);
    // When pinning changes nothing, the window is left alone.
    if (kept != card) window.setFrame(kept.adjusted(-m, -m, m, m), space);
}

}  // namespace quillaro::app
