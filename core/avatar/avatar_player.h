// The pose engine: the face of the mascot at one moment (AvatarPose) and how
// far its eyes are open, from a definition and a time in seconds on the
// caller's clock. Pure functions of their arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/avatar/avatar_definition.h"

namespace quillaro {

struct AvatarPose {
    // The built-in neutral face.
    AvatarDefinition::Head head{0, 0, 0};
    AvatarDefinition::Eye left{20, 50, 0, -7, 0};
    AvatarDefinition::Eye right{20, 50, 0, -7, 0};
    double spacing = 35;
    std::optional<std::string> bodyColor;
    std::optional<std::string> eyeColor;
    double colorAmount = 0;  // 0: base colours, 1: the face's colours
    double shakeEyes = 0;
    double shakeBody = 0;
    double driftBody = 0;

    AvatarPose() = default;
    explicit AvatarPose(const AvatarDefinition::Expression& expression);

    // a + t·(b − a) for every number (t is not clamped); each colour switches
    // to b's at t ≥ 0.5 when b has one.
    static AvatarPose mix(const AvatarPose& a, const AvatarPose& b, double t);

    bool operator==(const AvatarPose&) const = default;
};

class AvatarPlayer {
public:
    explicit AvatarPlayer(AvatarDefinition definition) : definition_(std::move(definition)) {}

    const AvatarDefinition& definition() const { return definition_; }

    AvatarPose pose(std::string_view animation, double time) const;
    // 1 for open eyes, down to 0.07 in the middle of a blink.
    double blink(std::string_view animation, double time, double seed) const;

    // The pose of an expression name: that face, else "neutral", else the default.
    AvatarPose poseOf(std::string_view expression) const;
    // A transition's progress eased by the easing name ("linear", "snap", else smooth).
    static double ease(double progress, const std::optional<std::string>& name);

private:
    const AvatarDefinition::Animation* animation(std::string_view name) const;

    AvatarDefinition definition_;
};

}  // namespace quillaro
