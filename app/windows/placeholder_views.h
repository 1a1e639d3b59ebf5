// The plain views the shell's windows host when CursorWindows is built
// without its views (the shell's own tests), and the arrow drawn when the
// display does not tell the cursor's picture. Each view shows what its
// window is for and forwards the one action it has.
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
