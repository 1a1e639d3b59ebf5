// How the onboarding's views follow the model: each write comes with the
// animation it is shown with, or none (then the view jumps to it).
#pragma once

#include <optional>

#include "app/kit/animated_value.h"
#include "app/kit/animator.h"

namespace quillaro::app {

inline void follow(Animator& animator, AnimatedValue& value, double target, const std::optional<Animation>& animation) {
    if (animation) animator.animate(value, target, *animation);
    else animator.set(value, target);
}

}  // namespace quillaro::app
