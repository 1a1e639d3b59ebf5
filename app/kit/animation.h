// How a value travels from one target to the next: a damped spring or a
// timing curve over a fixed time, optionally after a delay. Pure functions of
// the time since the animation began; AnimatedValue applies them.
#pragma once

#include <variant>

namespace quillaro::app {

class Animation {
public:
    // A spring of mass 1 whose undamped period is `response` seconds and whose
    // damping is the given fraction of critical damping (1 = no overshoot).
    static Animation spring(double response, double dampingFraction);
    // Cubic timing curves through (0, 0) and (1, 1) with the two control points given.
    static Animation timingCurve(double x1, double y1, double x2, double y2, double duration);
    static Animation easeIn(double duration) { return timingCurve(0.42, 0, 1, 1, duration); }
    static Animation easeOut(double duration) { return timingCurve(0, 0, 0.58, 1, duration); }
    static Animation easeInOut(double duration) { return timingCurve(0.42, 0, 0.58, 1, duration); }
    static Animation linear(double duration) { return timingCurve(0, 0, 1, 1, duration); }

    Animation delayed(double seconds) const;

    // The share of the way covered `elapsed` seconds after the start: 0 until
    // the delay is over, 1 from duration() on. A spring below critical damping
    // passes 1 before it settles.
    double progress(double elapsed) const;
    // The rate of change of progress, per second.
    double velocity(double elapsed) const;
    // Seconds from the start (delay included) after which progress is 1; a
    // spring counts as settled once its distance from 1 is below 1/1000.
    double duration() const;

private:
    struct Spring {
        double omega;    // undamped angular frequency, 2π / response
        double damping;  // fraction of critical damping
        double settle;   // seconds until it is within 1/1000 of its target
    };
    struct Curve {
        double x1, y1, x2, y2;
        double duration;
    };

    explicit Animation(std::variant<Spring, Curve> kind) : kind_(kind) {}

    std::variant<Spring, Curve> kind_;
    double delay_ = 0;
};

// The three springs every view moves with.
namespace Motion {
inline const Animation snappy = Animation::spring(0.32, 1.0);
inline const Animation move = Animation::spring(0.4, 1.0);
inline const Animation land = Animation::spring(0.34, 0.8);
}  // namespace Motion

}  // namespace quillaro::app
