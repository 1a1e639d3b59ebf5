// Makes a view (children included) a handle that moves its window: once the
// pointer has moved 2 px with the button held, the window follows it exactly,
// keeping under the pointer the point that was pressed, and is never clamped
// to a screen. A click without that movement still reaches the buttons inside;
// a drag that starts in a text field inside selects text instead.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

#include "app/kit/window_move.h"

class QWidget;
class QMouseEvent;

namespace quillaro::app {

class WindowDragger : public QObject {
    Q_OBJECT
public:
    // onBegan: called once per drag, before the window first moves.
    WindowDragger(QWidget* view, std::function<void()> onBegan);

    bool dragging() const { return move_.active(); }
    // A disabled handle lets every press through as if it were not there.
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool press(QWidget* target, QMouseEvent* event);
    bool move(QMouseEvent* event);
    bool release();

    std::function<void()> onBegan_;
    QPointer<QWidget> view_;
    QPointer<QWidget> pressed_;  // the widget that took the press
    QPointF pressMouse_;
    bool held_ = false;
    bool lettingGo_ = false;  // while the pressed widget is told to let go
    bool enabled_ = true;
    WindowMove move_;
};

// When enabled, the view moves its window; when not, it is left exactly as it is.
void dragsWindow(QWidget* view, bool enabled, std::function<void()> onBegan = [] {});

}  // namespace quillaro::app
