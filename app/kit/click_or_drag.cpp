/*
 * Holds the window still until the pointer leaves the click's range, so release can tell a click
 * by no move having begun.
 */
#include "app/kit/click_or_drag.h"

#include "app/kit/text_input_rules.h"

namespace quillaro::app {

void ClickOrDrag::press(QPointF mouse) {
    pressed_ = true;
    pressMouse_ = mouse;
    move_.end();
}

void ClickOrDrag::move(QWidget* window, QPointF mouse, const std::function<void()>& onDragStart) {
    if (!pressed_) return;
    if (!move_.active()) {
        const QPointF d = mouse - pressMouse_;
        if (!window || !isWindowDrag(d.x(), d.y())) return;
        if (onDragStart) onDragStart();
        move_.begin(window, pressMouse_);
    }
    move_.follow(mouse);
}

bool ClickOrDrag::release() {
    // Read before pressed_ is cleared below; a release without a press is no click.
    const bool click = pressed_ && !move_.active();
    pressed_ = false;
    move_.end();
    return click;
}

}  // namespace quillaro::app
