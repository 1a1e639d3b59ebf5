// A number that moves to its targets over time. Each new target adds the move
// from the previous target to the new one, with its own animation, on top of
// the moves still under way, so the value and its speed never jump when a
// target changes mid-flight. For a spring this sum is exactly the spring
// carrying its speed over to the new target. Times are seconds on one clock.
#pragma once

#include <vector>

#include "app/kit/animation.h"

namespace quillaro::app {

class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0) : target_(value) {}

    double target() const { return target_; }
    double value(double now) const;
    double velocity(double now) const;  // per second
    bool moving(double now) const { return now < settlesAt(); }
    // The time from which the value stands at its target.
    double settlesAt() const;

    // Jumps to the target at once, dropping every move under way.
    void set(double target);
    // Moves to the target from wherever the value is at `now`.
    void animate(double target, const Animation& animation, double now);

private:
    struct Move {
        double delta;  // target after the move minus target before it
        Animation animation;
        double start;
    };

    double target_;
    std::vector<Move> moves_;
};

}  // namespace quillaro::app
