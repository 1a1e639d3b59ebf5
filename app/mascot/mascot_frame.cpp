/*
 * Turns the mascot's state at one moment into the values a drawing needs. A live frame takes its
 * pose from the player, lays the life motion and wobble over it, then settles eyes, paint and rim;
 * a still frame takes pose and paint as given. The last function picks the moment the next live
 * frame stands for.
 */
#include "app/mascot/mascot_frame.h"

#include <algorithm>
#include <cmath>

#include "app/mascot/life_motion.h"

namespace quillaro::app {

using quillaro::AvatarPose;

namespace {
constexpr double kSeedShift = 13.7;  // seconds of clock shift per unit of seed
}

MascotFrame liveFrame(const quillaro::AvatarPlayer& player, const MascotTimeline& timeline, const MascotLook& look,
                      double now, bool reduceMotion) {
    MascotFrame frame;
    const AvatarAnimation shown = timeline.current(now);
    const std::string_view name = animationName(shown);
    // Shifts only the pose, blink and life motion, so seeds fall out of step; fade and wobble
    // count from the timeline's own unshifted times.
    const double t = now + kSeedShift * look.seed;
    double blink = 1;
    if (reduceMotion) {
        frame.pose = player.pose(name, 0);
    } else {
        const double fade = timeline.fade(now);
        frame.pose = player.pose(name, t);
        if (fade < 1) frame.pose = AvatarPose::mix(player.pose(animationName(timeline.previous()), t), frame.pose, fade);
        blink = player.blink(name, t, look.seed);

        const double sinceChange = now - timeline.changedAt();
        // Must follow the mix above: sway and eye jitter scale with the final pose's shake and
        // drift.
        addLifeMotion(frame, t);
        frame.squash = LifeMotion::squash(sinceChange);
    }
    frame.live = true;
    frame.paint = look.tint ? MascotBody::tinted(*look.tint) : MascotBody::ink();
    // The floor applies before the blink, which can still close the eyes further.
    frame.open = blink * std::max(look.eyeOpen, 0.06);
    frame.gaze = look.gaze;

    // A tinted body keeps its own rim; the capsule outlines keep the mood's colour.
    const MascotRim rim = rimOf(timeline.mood());
    const double alpha = frame.paint.rim ? frame.paint.rimAlpha : rim.alpha;
    frame.outlineColor = rim.color;
    frame.outlineAlpha = 0.5 * alpha;
    frame.rimColor = frame.paint.rim.value_or(rim.color);
    frame.rimAlpha = alpha;
    return frame;
}

void addLifeMotion(MascotFrame& frame, double t) {
    using namespace LifeMotion;
    frame.breath = 1 + breath * std::sin(1.5 * t);
    frame.swayX = shake * std::sin(38 * t) * frame.pose.shakeBody + driftX * std::sin(0.55 * t) * frame.pose.driftBody;
    frame.swayY = bob * std::sin(1.5 * t + 0.8) + driftY * std::cos(0.4 * t) * frame.pose.driftBody;
    frame.tilt = tilt * std::sin(0.9 * t);
    frame.eyeJitter = 2 * std::sin(42 * t) * frame.pose.shakeEyes;
}

MascotFrame stillFrame(const AvatarPose& pose, const MascotBody& paint, double outlineFallback, double rimFallback) {
    MascotFrame frame;
    frame.pose = pose;
    frame.paint = paint;
    frame.outlineAlpha = paint.rim ? 0.5 * paint.rimAlpha : outlineFallback;
    frame.rimColor = paint.rim.value_or(QColor(Qt::white));
    frame.rimAlpha = paint.rim ? paint.rimAlpha : rimFallback;
    return frame;
}

// Staying exactly on the beat lets a frame drawn ahead for shown + step match. With shown 10 and
// step 0.04, a tick at 10.05 gives 10.04, but one at 10.07 is half a step or more off and restarts
// from now.
double nextFrameTime(double shown, double step, double now) {
    const double beat = shown + step;
    return std::abs(now - beat) < step / 2 ? beat : now;
}

}  // namespace quillaro::app
