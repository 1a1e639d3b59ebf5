// The top-level window that shows a widget on the screen. A widget that a
// graphics view draws (a stage showing it smaller) is a window of its own to
// Qt, but shows in that graphics view's window.
#pragma once

#include <QPointF>

class QMouseEvent;
class QWidget;

namespace quillaro::app {

QWidget* shownWindow(QWidget& widget);

// Where the pointer was on the screen at `event`, which `widget` got. For a
// widget a stage draws, Qt figures the event's place from where the window
// was last asked to go, which runs ahead of the window manager while it
// moves: the stage's own event says where the screen put it.
QPointF screenPointer(const QWidget& widget, const QMouseEvent& event);

}  // namespace quillaro::app
