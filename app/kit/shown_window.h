// The top-level window that shows a widget on the screen. A widget that a
// graphics view draws (a stage showing it smaller) is a window of its own to
// Qt, but shows in that graphics view's window.
#pragma once

class QWidget;

namespace quillaro::app {

QWidget* shownWindow(QWidget& widget);

}  // namespace quillaro::app
