#include "app/base/first_frame_gate.h"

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
    if (!deadline_.isActive()) deadline_.start();
}

void FirstFrameGate::whenFree(std::function<void()> task) {
    std::erase_if(expected_, [](const QPointer<QWindow>& window) { return !window || !window->isVisible(); });
    if (expected_.empty()) return task();
    waiting_.push_back(std::move(task));
}

bool FirstFrameGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Expose) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !window->isExposed()) return false;
    window->removeEventFilter(this);
    std::erase_if(expected_, [window](const QPointer<QWindow>& each) { return !each || each == window; });
    // The window draws while it handles the exposure: the work waits until after.
    if (expected_.empty()) QMetaObject::invokeMethod(this, &FirstFrameGate::release, Qt::QueuedConnection);
    return false;
}

void FirstFrameGate::release() {
    if (!expected_.empty()) return;
    deadline_.stop();
    // The frame drawn may still wait in the connection to the display: sent
    // first, so that the work does not hold it back.
    if (!waiting_.empty()) QGuiApplication::sync();
    for (auto& task : std::exchange(waiting_, {})) task();
}

}  // namespace quillaro::app
