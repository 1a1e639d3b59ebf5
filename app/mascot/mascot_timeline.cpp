/*
 * Remembers one transition: the animation and mood it left and the moment of the change. The
 * setters record these, and current() and fade() work from them and the time passed in, so no
 * timer runs and asking changes nothing.
 */
#include "app/mascot/mascot_timeline.h"

#include <algorithm>
#include <cmath>

namespace quillaro::app {

namespace {

bool sleeps(MascotMood mood) { return mood == MascotMood::sleepy || mood == MascotMood::asleep; }

}  // namespace

MascotTimeline::MascotTimeline(MascotMood mood, std::optional<AvatarAnimation> fixed)
    : mood_(mood), fixed_(fixed), previous_(fixed ? *fixed : animationOf(mood)), previousMood_(mood) {}

void MascotTimeline::setMood(MascotMood mood, double now) {
    if (mood == mood_) return;
    const MascotMood old = mood_;
    mood_ = mood;
    // Worked out with the new mood but the old bookkeeping, so the fade starts
    // from what the face shows now under its new mood.
    previous_ = current(now);
    previousMood_ = old;
    changedAt_ = now;
}

void MascotTimeline::setFixedAnimation(std::optional<AvatarAnimation> fixed, double now) {
    if (fixed == fixed_) return;
    fixed_ = fixed;
    previous_ = current(now);
    changedAt_ = now;
}

AvatarAnimation MascotTimeline::current(double time) const {
    if (fixed_) return *fixed_;
    const double elapsed = time - changedAt_;
    // Checked before waking, so a change from sleepy to finished celebrates for 3.2 s and plays no
    // waking afterwards.
    if (mood_ == MascotMood::finished && elapsed < 3.2) return AvatarAnimation::celebrate;
    if (sleeps(previousMood_) && !sleeps(mood_) && elapsed < 1.0) return AvatarAnimation::waking;
    return animationOf(mood_);
}

double MascotTimeline::fade(double time) const {
    double m = 2 * (time - changedAt_);
    // NaN or a time before the change counts as 0. At 0.125 s, m is 0.25 and the result 0.0625 ×
    // 2.5 = 0.156.
    m = std::isnan(m) || m < 0 ? 0 : std::min(m, 1.0);
    return m * m * (3 - 2 * m);
}

}  // namespace quillaro::app
