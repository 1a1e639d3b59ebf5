// A window following the pointer: from the start on, the window's origin
// moves by exactly the pointer's movement, and is never clamped to a screen.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace quillaro::app {

class WindowMove {
public:
    void begin(QWidget* window, QPointF mouse) {
        window_ = window;
        startMouse_ = mouse;
        startOrigin_ = window->pos();
    }
    void follow(QPointF mouse) {
        if (window_) window_->move(startOrigin_ + (mouse - startMouse_).toPoint());
    }
    void end() { window_ = nullptr; }
    bool active() const { return window_ != nullptr; }

private:
    QPointer<QWidget> window_;  // none when no move is under way
    QPointF startMouse_;
    QPoint startOrigin_;
};

}  // namespace quillaro::app
