// The popup's rows and cards on its canvas: the input row and the permission
// row in the bar, the platform rail, the new-chat, continue and reply cards
// below it and the toast above it, each joined with one addLayer call at its
// depth and centre, shown while its condition holds.
#pragma once

#include "app/popup/popup_canvas.h"

namespace quillaro::app {

void addPopupRowLayers(PopupCanvas& canvas);

}  // namespace quillaro::app
