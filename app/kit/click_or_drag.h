// The press on a text input that can move its window: released before the
// pointer has gone more than 4 px from the press, it is a click, which
// focuses the input; beyond that it is a drag, and the window follows the
// pointer from the press on until the release.
#pragma once

#include <QPointF>
#include <functional>

#include "app/kit/window_move.h"

namespace quillaro::app {

class ClickOrDrag {
public:
    // A press is being told apart, or a drag is under way.
    bool active() const { return pressed_; }

    void press(QPointF mouse);
    // The first move past 4 px calls onDragStart, then moves the window.
    void move(QWidget* window, QPointF mouse, const std::function<void()>& onDragStart);
    // True when the press ends as a click.
    bool release();

private:
    bool pressed_ = false;
    QPointF pressMouse_;
    WindowMove move_;
};

}  // namespace quillaro::app
