// Repaints one view while its animations run. The view keeps its values as
// AnimatedValues and reads them at now() while it paints; the animator runs
// one timer while something moves, and listens to the frame beat of its
// steady rate while the view asked for steady frames and nothing moves,
// only while the view is visible: a hidden view runs no timer. A view
// that paints only a part of itself may name that part, and one whose
// steady frames change only a part of it may name that part: only it is
// painted again (between moves for the steady part).
#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <functional>

#include "app/kit/animated_value.h"
#include "core/base/clock.h"

class QWidget;

namespace quillaro::app {

class Animator : public QObject {
    Q_OBJECT
public:
    // interval: milliseconds between frames (16 for 60 per second).
    explicit Animator(QWidget* view, const quillaro::Clock* clock = nullptr, int interval = 16);

    double now() const { return clock_->now(); }

    // Moves the value to the target and repaints until it settles; the move
    // may count as begun `begunAgo` seconds before now.
    void animate(AnimatedValue& value, double target, const Animation& animation, double begunAgo = 0);
    // Sets the value without animation and repaints once.
    void set(AnimatedValue& value, double target);
    // Frames without end while on (a pulse, a moving face).
    void setSteady(bool steady);
    // Milliseconds between steady frames (those of moves by default): the
    // steady frames of every view of one rate come on one beat (FrameBeat).
    void setSteadyInterval(int interval);
    // What the frames change, asked at each of them; the whole view when unset.
    void setArea(std::function<QRegion()> area) { area_ = std::move(area); }
    // What the steady frames change, asked at each of them; the area above when unset.
    void setSteadyArea(std::function<QRegion()> area) { steadyArea_ = std::move(area); }

    // Whether the frame timer runs (for tests and benchmarks), and whether
    // it runs for steady frames.
    bool running() const;
    bool steady() const { return steady_; }

signals:
    // After each frame's repaint request.
    void frame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    bool wanted() const;
    // Frames come from the timer while something moves, else from the beat.
    void keepTime();
    // Repaints the view's area.
    void repaint();

    QPointer<QWidget> view_;
    const quillaro::Clock* clock_;
    QTimer timer_;
    int steadyInterval_;
    double busyUntil_ = 0;
    bool steady_ = false;
    std::function<QRegion()> area_;
    std::function<QRegion()> steadyArea_;
    bool moved_ = false;  // the last frame showed values on their way
};

}  // namespace quillaro::app
