// Marks a view as the handle that moves its window: the open-hand pointer
// over it and the tooltip "Hold here and drag to move this window". It only
// signals the handle; the chat's top bar moves the window with a
// WindowDragger beside it.
#pragma once

class QWidget;

namespace quillaro::app {

void applyHeaderGrab(QWidget& view, bool enabled);

}  // namespace quillaro::app
