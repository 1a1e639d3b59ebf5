// AvatarAnimation: the names of the animations the application plays, as the
// built-in definition has them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quillaro::app {

enum class AvatarAnimation {
    sleeping, waking, idle, listening, thinking, searching, working, excited, bored, suspicious, angry, drowsy,
    happy, curious, confused, surprised, proud, shy, sad, laughing, scared, playful, celebrate,
};

// Every case, in the order above.
const std::array<AvatarAnimation, 23>& allAvatarAnimations();

// The animation's name in a definition: the case name.
std::string_view animationName(AvatarAnimation animation);

// None for any text that is not a case name.
std::optional<AvatarAnimation> avatarAnimationNamed(std::string_view name);

}  // namespace quillaro::app
