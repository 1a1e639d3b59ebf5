/*
 * Works out the value as the final target less what each move still has to cover, so no current
 * value is stored.
 */
#include "app/kit/animated_value.h"

#include <algorithm>
#include <limits>

namespace quillaro::app {

double AnimatedValue::value(double now) const {
    double value = target_;
    // Going from 0 to 10 and retargeted to 4 at half way: 4 - 10 * 0.5 + 6 * 1 = 5, just where it
    // was.
    for (const Move& move : moves_) value -= move.delta * (1 - move.animation.progress(now - move.start));
    return value;
}

double AnimatedValue::velocity(double now) const {
    double velocity = 0;
    for (const Move& move : moves_) velocity += move.delta * move.animation.velocity(now - move.start);
    return velocity;
}

double AnimatedValue::settlesAt() const {
    // Without moves this stays minus infinity, so moving() is false at any time.
    double end = -std::numeric_limits<double>::infinity();
    for (const Move& move : moves_) end = std::max(end, move.start + move.animation.duration());
    return end;
}

void AnimatedValue::set(double target) {
    target_ = target;
    moves_.clear();
}

void AnimatedValue::animate(double target, const Animation& animation, double now) {
    // A finished move has progress 1 and adds nothing, so dropping it leaves the value unchanged.
    std::erase_if(moves_, [now](const Move& move) { return move.start + move.animation.duration() <= now; });
    if (target != target_) moves_.push_back({target - target_, animation, now});
    target_ = target;
}

}  // namespace quillaro::app
