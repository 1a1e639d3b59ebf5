#include "app/look/motion_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace quillaro::app {

namespace {
constexpr int kSettleMs = 200;
}

MotionGate& MotionGate::shared() {
    // Never destroyed: it lives, like the event filter it installs, until the
    // process ends.
    static MotionGate* gate = new MotionGate(&MotionGate::isFloatingWindow, kSettleMs);
    return *gate;
}

MotionGate::MotionGate(WindowFilter watches, int settleMs) : watches_(std::move(watches)) {
    settle_.setSingleShot(true);
    settle_.setTimerType(Qt::PreciseTimer);
    settle_.setInterval(settleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        moving_ = false;
        emit movingChanged(false);
    });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool MotionGate::isFloatingWindow(const QWidget& window) {
    return window.inherits("quillaro::app::CursorPanel") || window.inherits("quillaro::app::OnboardingWindow");
}

void MotionGate::setReduceMotion(bool on) {
    if (reduceMotion_ == on) return;
    reduceMotion_ = on;
    emit reduceMotionChanged(on);
}

bool MotionGate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget->isWindow() && watches_(*widget)) windowMoved();
    }
    return false;
}

void MotionGate::windowMoved() {
    // A later move replaces the pending reset, so a drag with short pauses
    // stays one period of `moving`.
    settle_.start();
    if (moving_) return;
    moving_ = true;
    emit movingChanged(true);
}

}  // namespace quillaro::app
