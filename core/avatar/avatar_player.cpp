/*
 * Computes a face from a definition and a time, keeping nothing between calls. pose() finds the
 * step of the looping animation in which the time falls, resolves its expression through poseOf(),
 * and during a transition mixes it with the next step's face. blink() runs apart from the steps:
 * it derives start times from the seed and a blink number, so equal arguments give equal eyes in
 * whatever order frames are asked for.
 */
#include "core/avatar/avatar_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillaro {
namespace {

double lerp(double a, double b, double t) { return a + t * (b - a); }

AvatarDefinition::Eye mixEye(const AvatarDefinition::Eye& a, const AvatarDefinition::Eye& b, double t) {
    return {lerp(a.width, b.width, t), lerp(a.height, b.height, t), lerp(a.x, b.x, t), lerp(a.y, b.y, t),
            lerp(a.angle, b.angle, t)};
}

const std::optional<std::string>& switchColor(const std::optional<std::string>& a, const std::optional<std::string>& b,
                                              double t) {
    // The other side's colour stands in for a missing one, so a tint keeps its colour while
    // colorAmount fades it towards 0.
    if (t < 0.5) return a ? a : b;
    return b ? b : a;
}

}  // namespace

AvatarPose::AvatarPose(const AvatarDefinition::Expression& expression)
    : head(expression.head),
      left(expression.eyes.left),
      right(expression.eyes.right),
      spacing(expression.eyes.spacing) {
    if (expression.colors && (expression.colors->body || expression.colors->eyes)) {
        bodyColor = expression.colors->body;
        eyeColor = expression.colors->eyes;
        colorAmount = 1;
    }
    if (expression.motion) {
        shakeEyes = expression.motion->eyes == "shake" ? 1 : 0;
        shakeBody = expression.motion->body == "shake" ? 1 : 0;
        driftBody = expression.motion->body == "slowDrift" ? 1 : 0;
    }
}

AvatarPose AvatarPose::mix(const AvatarPose& a, const AvatarPose& b, double t) {
    AvatarPose out;
    out.head = {lerp(a.head.x, b.head.x, t), lerp(a.head.y, b.head.y, t), lerp(a.head.z, b.head.z, t)};
    out.left = mixEye(a.left, b.left, t);
    out.right = mixEye(a.right, b.right, t);
    out.spacing = lerp(a.spacing, b.spacing, t);
    out.colorAmount = lerp(a.colorAmount, b.colorAmount, t);
    out.shakeEyes = lerp(a.shakeEyes, b.shakeEyes, t);
    out.shakeBody = lerp(a.shakeBody, b.shakeBody, t);
    out.driftBody = lerp(a.driftBody, b.driftBody, t);
    out.bodyColor = switchColor(a.bodyColor, b.bodyColor, t);
    out.eyeColor = switchColor(a.eyeColor, b.eyeColor, t);
    return out;
}

AvatarPose AvatarPlayer::poseOf(std::string_view expression) const {
    const auto& expressions = definition_.expressions;
    if (auto found = expressions.find(std::string(expression)); found != expressions.end()) return AvatarPose(found->second);
    if (auto neutral = expressions.find("neutral"); neutral != expressions.end()) return AvatarPose(neutral->second);
    return AvatarPose();
}

double AvatarPlayer::ease(double progress, const std::optional<std::string>& name) {
    // NaN and negative progress count as 0, and anything above 1 as 1.
    double p = std::isnan(progress) || progress < 0 ? 0 : std::min(progress, 1.0);
    if (name == "linear") return p;
    if (name == "snap") return p >= 1 ? 1 : 0;
    // Flat at both ends, so motion starts and stops gently: 0.25 gives 0.0625 * 2.5 = 0.156, and
    // 0.5 stays 0.5.
    return p * p * (3 - 2 * p);
}

const AvatarDefinition::Animation* AvatarPlayer::animation(std::string_view name) const {
    auto found = definition_.animations.find(std::string(name));
    return found == definition_.animations.end() ? nullptr : &found->second;
}

AvatarPose AvatarPlayer::pose(std::string_view name, double time) const {
    const auto* anim = animation(name);
    if (!anim || anim->steps.empty()) return poseOf("neutral");
    const auto& steps = anim->steps;
    if (steps.size() == 1) return poseOf(steps[0].expression);

    double cycle = 0;
    for (const auto& step : steps) cycle += (step.holdMs + step.transitionMs) / 1000;
    // Written as a negation so that a NaN cycle stops here too; fmod by zero would give NaN.
    if (!(cycle > 0)) return poseOf(steps[0].expression);

    // fmod keeps the sign of the time: with a cycle of 2 s, -0.5 stays -0.5 and the next line
    // makes it 1.5.
    double u = std::fmod(time, cycle);
    if (u < 0) u += cycle;
    for (size_t i = 0; i < steps.size(); ++i) {
        double hold = steps[i].holdMs / 1000;
        double transition = steps[i].transitionMs / 1000;
        if (u < hold) return poseOf(steps[i].expression);
        if (u < hold + transition) {
            // The index wraps, so the last step blends back into the first.
            const auto& next = steps[(i + 1) % steps.size()];
            double eased = ease((u - hold) / std::max(transition, 0.001), steps[i].transition);
            return AvatarPose::mix(poseOf(steps[i].expression), poseOf(next.expression), eased);
        }
        u -= hold + transition;
    }
    // Reached when rounding leaves u just past the last step, or when the time is NaN or infinite
    // and no comparison above holds.
    return poseOf(steps[0].expression);
}

double AvatarPlayer::blink(std::string_view name, double time, double seed) const {
    const auto* anim = animation(name);
    if (!anim || !anim->blink || !anim->blink->enabled || !(anim->blink->durationMs > 0)) return 1;
    const auto& b = *anim->blink;
    double base = b.initialDelayMs / 1000;
    // Halves the sum and turns milliseconds into seconds: 2000 and 6000 give a mean of 4 s and,
    // below, a jitter of 2 s.
    double mean = (b.minIntervalMs + b.maxIntervalMs) / 2000;
    if (std::isnan(mean) || mean < 0.5) mean = 0.5;
    double jitter = std::max((b.maxIntervalMs - b.minIntervalMs) / 2000, 0.0);
    double duration = b.durationMs / 1000;

    double index = std::floor((time - base) / mean);
    // Out of the range of whole blink numbers (or not a number): open eyes.
    if (!std::isfinite(index) || std::fabs(index) > 9.0e15) return 1;
    auto k0 = static_cast<int64_t>(index);
    // Jitter can move a blink out of its own slot, so the neighbours are tried as well. With base
    // 1, mean 4 and time 10, the index is 2 and blinks 1 to 3 are tried; none is numbered below 0.
    for (int64_t k = std::max<int64_t>(k0 - 1, 0); k <= std::max<int64_t>(k0 + 1, 0); ++k) {
        // A repeatable scatter of seed and number: h falls in [0, 1), and 2h - 1 shifts the start
        // by up to the jitter either way.
        double x = std::sin(78.233 * seed + 12.9898 * static_cast<double>(k)) * 43758.5453;
        double h = x - std::floor(x);
        double start = base + mean * static_cast<double>(k) + jitter * (2 * h - 1);
        double p = (time - start) / duration;
        if (p >= 0 && p <= 1) return 1 - 0.93 * std::sin(std::numbers::pi * p);
    }
    return 1;
}

}  // namespace quillaro
