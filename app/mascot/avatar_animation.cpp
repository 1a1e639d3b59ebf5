/*
 * Converts between animations and their names through one table, so that both directions agree.
 */
#include "app/mascot/avatar_animation.h"

namespace quillaro::app {

namespace {

// Indexed by the enumerator's value, so both orders must match: sad is 18 and reads the entry at
// 18.
constexpr std::array<std::string_view, 23> kNames = {
    "sleeping", "waking", "idle",    "listening", "thinking", "searching", "working",  "excited",
    "bored",    "suspicious", "angry", "drowsy",  "happy",    "curious",   "confused", "surprised",
    "proud",    "shy",     "sad",     "laughing",  "scared",   "playful",   "celebrate",
};

}  // namespace

const std::array<AvatarAnimation, 23>& allAvatarAnimations() {
    static const auto all = [] {
        // Casting the index works because the enumerators count from 0 without gaps; a new one
        // needs both array sizes raised.
        std::array<AvatarAnimation, 23> cases{};
        for (size_t i = 0; i < cases.size(); ++i) cases[i] = AvatarAnimation(i);
        return cases;
    }();
    return all;
}

std::string_view animationName(AvatarAnimation animation) { return kNames[size_t(animation)]; }

std::optional<AvatarAnimation> avatarAnimationNamed(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return AvatarAnimation(i);
    return std::nullopt;
}

}  // namespace quillaro::app
