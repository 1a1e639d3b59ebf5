/*
 * Repaints one view from two sources of frames: its own timer until busyUntil_, and the shared
 * beat when only steady frames are wanted. A new move, a change of the steady settings, a show or
 * hide and each frame end in keepTime(), which starts the right source and stops the other.
 * busyUntil_ only ever grows, so overlapping moves share one timer that runs until the last of
 * them settles.
 */
#include "app/kit/animator.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "app/base/frame_beat.h"
#include "app/base/monotonic_clock.h"

namespace quillaro::app {

Animator::Animator(QWidget* view, const quillaro::Clock* clock, int interval)
    : QObject(view), view_(view), clock_(clock ? clock : &MonotonicClock::shared()), steadyInterval_(interval) {
    timer_.setInterval(interval);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Animator::tick);
    view->installEventFilter(this);
}

void Animator::animate(AnimatedValue& value, double target, const Animation& animation, double begunAgo) {
    value.animate(target, animation, now() - begunAgo);
    busyUntil_ = std::max(busyUntil_, value.settlesAt());
    repaint();
    keepTime();
}

void Animator::set(AnimatedValue& value, double target) {
    // busyUntil_ stays as it was, since other values may still be moving; hence the repaint is
    // asked for here.
    value.set(target);
    repaint();
}

void Animator::setSteady(bool steady) {
    steady_ = steady;
    keepTime();
}

void Animator::setSteadyInterval(int interval) {
    if (interval == steadyInterval_) return;
    // Beats are found by their interval, so the old one has to be left before the interval
    // changes: keepTime() reaches only the beat of the current one.
    FrameBeat::every(steadyInterval_).stop(*this);
    steadyInterval_ = interval;
    keepTime();
}

bool Animator::running() const { return timer_.isActive() || FrameBeat::every(steadyInterval_).hears(*this); }

bool Animator::wanted() const {
    return view_ && view_->isVisible() && (steady_ || now() < busyUntil_);
}

void Animator::keepTime() {
    FrameBeat& beat = FrameBeat::every(steadyInterval_);
    if (!wanted()) {
        timer_.stop();
        beat.stop(*this);
    } else if (now() < busyUntil_) {
        beat.stop(*this);
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
        if (!beat.hears(*this)) beat.listen(*this, [this] { tick(); });
    }
}

void Animator::tick() {
    if (!view_ || !view_->isVisible()) {
        keepTime();
        return;
    }
    // The first frame of values at rest shows them whole, as every frame of them on their way.
    const bool moving = now() < busyUntil_;
    if (steadyArea_ && !moving && !moved_) view_->update(steadyArea_());
    else repaint();
    moved_ = moving;
    emit frame();
    // The last frame above already shows the values at rest.
    keepTime();
}

void Animator::repaint() {
    if (!view_) return;
    if (area_) view_->update(area_());
    else view_->update();
}

bool Animator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Show) keepTime();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillaro::app
