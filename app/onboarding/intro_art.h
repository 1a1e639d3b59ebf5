// IntroArt: one frame of the onboarding intro at time t (seconds): four agent
// figures in their colours circle and spiral into the central mascot, each
// arrival sends out a ring, and the mascot bursts into coloured dots that
// scatter and fade. Nothing is visible from `goneAt` on.
#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <vector>

#include "app/mascot/mascot_frame.h"

class QPainter;

namespace quillaro::app {

namespace IntroArt {

// The last dots have faded: 2.75 units of the scene's 1.7 s.
inline constexpr double goneAt = 2.75 * 1.7;

struct Dot {
    double x, y;     // rest position in figure units
    double angle;    // direction from the figure's centre
    double reach;    // 50 … 200: points flown at full scatter (× 1.1)
    double swirl;    // extra turn at full scatter, −0.7 … 0.7
    int sector;      // 0 … 3: the tint it takes
};

// A figure of the scene before its colours: the pose at motion time `motion`
// with the live mascot's life motion (breath, bob, shake, drift, tilt, eye
// jitter) and the eyes open by `blink`.
MascotFrame figureFrame(const quillaro::AvatarPose& pose, const MascotBody& paint, double motion, double blink);

// The agents' tints, in agent order.
const std::array<QColor, 4>& tints();
// The burst's dots, built once from the shared avatar.
const std::vector<Dot>& dots();

// `cut`: for a window cut to its opaque pixels (no compositor), where
// nothing can fade: the glows, halos and trails are left out, and the rest
// shows whole once it is half in, not at all before. Gives the part of the
// area it painted on.
QRectF draw(QPainter& painter, QSizeF size, double t, bool cut = false);

}  // namespace IntroArt

}  // namespace quillaro::app
