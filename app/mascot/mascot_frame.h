// MascotFrame: everything one drawing of the mascot needs besides the
// layout — the pose, the body paint, how far the eyes are open, the life
// motion of the moment and the colours of the capsule outlines and the body
// rim. The live face and the still drawings (icon, gallery) make frames here
// and paint them with paintMascot().
#pragma once

#include <QColor>
#include <QSizeF>

#include <optional>

#include "app/mascot/mascot_body.h"
#include "app/mascot/mascot_timeline.h"
#include "core/avatar/avatar_player.h"

namespace quillaro::app {

struct MascotFrame {
    quillaro::AvatarPose pose;
    MascotBody paint;
    double open = 1;  // factor on the eyes' height
    QSizeF gaze;      // eyes move 14 × width right and 9 × height down
    // Life motion, in figure units and degrees: none for a still figure.
    double breath = 1, squash = 0, swayX = 0, swayY = 0, tilt = 0, eyeJitter = 0;
    QColor outlineColor = Qt::white;
    double outlineAlpha = 0;
    QColor rimColor = Qt::white;
    double rimAlpha = 0;
    // A live face, drawn with room for its motion (also while it holds
    // still, so that it keeps its size); a still drawing fills its area.
    bool live = false;

    bool operator==(const MascotFrame&) const = default;
};

// What the caller sets on a live face.
struct MascotLook {
    std::optional<QColor> tint;  // none: the ink body
    double seed = 0;             // shifts the face's clock by 13.7 × seed s and seeds its blinks
    double eyeOpen = 1;          // below 0.06 counts as 0.06
    QSizeF gaze;
};

// The live face at time `now` (seconds): the timeline's animation faded in
// from the previous one, blinking, breathing, bobbing, swaying and wobbling
// after a change. With reduce motion: the animation's first pose, eyes open,
// no motion.
MascotFrame liveFrame(const quillaro::AvatarPlayer& player, const MascotTimeline& timeline, const MascotLook& look,
                      double now, bool reduceMotion);

// The time the next frame of a running face is drawn for, `step` seconds of
// frames after the one shown at `shown`, its timer ticking at `now`: on the
// frames' own beat, so that a frame drawn ahead for it is the one shown; a
// tick half a frame or more off the beat (late after a pause, or early)
// shows its own moment.
double nextFrameTime(double shown, double step, double now);

// Adds the life motion of the moment to a frame of `frame.pose`, at the
// face's own clock `t` (seconds): breathing, the bob, the pose's body shake
// and drift, the idle tilt and the eyes' jitter. The pose's head roll is the
// drawing's own (paintMascot adds it), so it is not in the tilt.
void addLifeMotion(MascotFrame& frame, double t);

// One pose without motion or blink. The fallbacks are the opacities of the
// white capsule outline and body rim when the paint has no rim of its own.
MascotFrame stillFrame(const quillaro::AvatarPose& pose, const MascotBody& paint, double outlineFallback,
                       double rimFallback);

}  // namespace quillaro::app
