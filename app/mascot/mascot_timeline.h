// MascotTimeline: which animation a mascot face shows at a time, and the
// fade into it. A change to `finished` plays "celebrate" for 3.2 s; leaving
// sleep for an awake mood plays "waking" for 1 s; every change of mood or
// animation fades in over 0.5 s from the animation it started from. Times are
// seconds on the face's clock.
#pragma once

#include <optional>

#include "app/mascot/avatar_animation.h"
#include "app/mascot/mascot_mood.h"

namespace quillaro::app {

class MascotTimeline {
public:
    // A new face shows its animation at once: its last change lies long in the past.
    explicit MascotTimeline(MascotMood mood = MascotMood::watching, std::optional<AvatarAnimation> fixed = std::nullopt);

    MascotMood mood() const { return mood_; }
    const std::optional<AvatarAnimation>& fixedAnimation() const { return fixed_; }
    AvatarAnimation previous() const { return previous_; }
    double changedAt() const { return changedAt_; }

    // A different mood or animation starts a transition at `now`; the same one
    // changes nothing.
    void setMood(MascotMood mood, double now);
    void setFixedAnimation(std::optional<AvatarAnimation> fixed, double now);

    AvatarAnimation current(double time) const;
    // How far the fade from `previous` has come: 0 at the change, 1 from 0.5 s
    // after it, eased in and out.
    double fade(double time) const;

private:
    MascotMood mood_;
    std::optional<AvatarAnimation> fixed_;
    AvatarAnimation previous_;
    MascotMood previousMood_;
    double changedAt_ = -100;
};

}  // namespace quillaro::app
