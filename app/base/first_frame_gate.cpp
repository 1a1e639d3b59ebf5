/*
 * Holds back tasks and repaints while windows given to expect() are still to be exposed. The event
 * filter sits on those windows to see the exposure, and on the application to swallow the
 * UpdateRequest events of other top-level widgets. Once the last expected window is exposed, or
 * the deadline passes, release() posts the swallowed requests again and runs the waiting tasks in
 * order.
 */
#include "app/base/first_frame_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <algorithm>

namespace quillaro::app {

FirstFrameGate& FirstFrameGate::shared() {
    static FirstFrameGate* const gate = new FirstFrameGate;
    return *gate;
}

FirstFrameGate::FirstFrameGate() {
    deadline_.setSingleShot(true);
    deadline_.setInterval(kLongestWaitMs);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // The windows that did not draw must be forgotten first, since release() does nothing
        // while one is expected.
        for (const auto& window : expected_)
            if (window) window->removeEventFilter(this);
        expected_.clear();
        release();
    });
}

void FirstFrameGate::expect(QWindow* window) {
    if (!window || window->isExposed()) return;
    if (std::find(expected_.begin(), expected_.end(), window) != expected_.end()) return;
    expected_.emplace_back(window);
    window->installEventFilter(this);
    holdRepaints(true);
    // A running deadline is not restarted, so windows expected one after another can't keep
    // extending the wait.
    if (!deadline_.isActive()) deadline_.start();
}

void FirstFrameGate::neverHold(QWidget* window) {
    std::erase_if(unheld_, [](const QPointer<QWidget>& each) { return !each; });
    if (window && !neverHeld(window)) unheld_.emplace_back(window);
}

bool FirstFrameGate::neverHeld(const QWidget* window) const {
    return std::any_of(unheld_.begin(), unheld_.end(), [window](const QPointer<QWidget>& each) { return each == window; });
}

bool FirstFrameGate::expecting(const QWindow* window) const {
    return std::any_of(expected_.begin(), expected_.end(), [window](const QPointer<QWindow>& each) { return each == window; });
}

void FirstFrameGate::holdRepaints(bool hold) {
    if (hold == holding_ || !qApp) return;
    holding_ = hold;
    if (hold) {
        qApp->installEventFilter(this);
        return;
    }
    qApp->removeEventFilter(this);
    // Asked for again as Qt asks: after the events already queued.
    for (const auto& widget : std::exchange(held_, {}))
        if (widget) QCoreApplication::postEvent(widget, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void FirstFrameGate::whenFree(std::function<void()> task) {
    // A window destroyed or hidden before its exposure must not hold the task, so it is dropped
    // here.
    std::erase_if(expected_, [](const QPointer<QWindow>& window) { return !window || !window->isVisible(); });
    if (expected_.empty()) {
        // Tasks already waiting run before this one.
        release();
        return task();
    }
    waiting_.push_back(std::move(task));
}

bool FirstFrameGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::UpdateRequest && holding_) {
        // A top-level widget's repaint, but for a window still to draw its first frame.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || expecting(widget->windowHandle()) || neverHeld(widget)) return false;
        // One entry per widget, however many requests are swallowed: a single one after release
        // repaints it.
        if (std::find(held_.begin(), held_.end(), widget) == held_.end()) held_.emplace_back(widget);
        return true;
    }
    if (event->type() != QEvent::Expose) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed() || !expecting(window)) return false;
    window->removeEventFilter(this);
    std::erase_if(expected_, [window](const QPointer<QWindow>& each) { return !each || each == window; });
    // The window draws while it handles the exposure: the work waits until after.
    if (expected_.empty()) QMetaObject::invokeMethod(this, &FirstFrameGate::release, Qt::QueuedConnection);
    return false;
}

void FirstFrameGate::release() {
    // Another window may have been expected since this call was queued; its exposure or the
    // deadline then releases instead.
    if (!expected_.empty()) return;
    deadline_.stop();
    holdRepaints(false);
    // The frame drawn may still wait in the connection to the display: sent
    // first, so that the work does not hold it back.
    if (!waiting_.empty()) QGuiApplication::sync();
    // The list is emptied before the tasks run, so a task may call whenFree() without changing the
    // vector being walked.
    for (auto& task : std::exchange(waiting_, {})) task();
}

}  // namespace quillaro::app
