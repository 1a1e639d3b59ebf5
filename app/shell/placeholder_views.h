// The plain views the shell's windows host until the popup's, the panel's
// and the chat's own views plug in through CursorWindows::Views.
// Each shows what its window is for and forwards the one action it has.
#pragma once

#include <QImage>
#include <QWidget>

#include "core/model/uuid.h"

namespace quillaro::app {

class CursorWindows;

namespace PlaceholderViews {

// The card: its kind, route and the current notice; drags pin it.
QWidget* card(CursorWindows& windows);
QWidget* session(CursorWindows& windows, const UUID& chat);
// A plain arrow with its hot spot at the top left, when the display does not
// tell the cursor's picture.
QImage arrowCursor();

}  // namespace PlaceholderViews

}  // namespace quillaro::app
