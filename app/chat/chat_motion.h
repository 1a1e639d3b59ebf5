// How the chat's views move: the curves of each change and the looks of the
// thread's blocks as they come in, as pure functions of how far a move has
// come, so a test reads the numbers at any moment of a ManualClock.
#pragma once

#include <QPointF>
#include <QSizeF>

#include "app/kit/animation.h"

namespace quillaro::app {

namespace ChatMotion {

// Rows and the thread's foot blocks appearing; the status changing.
inline Animation appear() { return Animation::easeOut(0.16); }
// Scrolling to the newest content.
inline Animation scroll() { return Motion::move; }
// A copy control turning to "Copied", and back.
inline Animation copied() { return Animation::easeOut(0.15); }
inline Animation uncopied() { return Animation::spring(0.55, 1.0); }
// Hover looks of chips.
inline Animation hover() { return Animation::easeOut(0.12); }
// The composer: focus look, the swell on gaining focus and the way back,
// the send button coming alive, the field growing with its text.
inline Animation typing() { return Animation::easeOut(0.18); }
inline Animation pulseIn() { return Animation::spring(0.28, 0.5); }
inline Animation pulseOut() { return Animation::spring(0.3, 0.7); }
inline constexpr double pulseHold = 0.16;
inline Animation sendReady() { return Motion::land; }
inline Animation fieldHeight() { return Animation::easeOut(0.12); }
// The receipt's symbol bouncing once as the receipt comes in.
inline Animation bounceUp() { return Animation::easeOut(0.12); }
inline Animation bounceDown() { return Animation::spring(0.3, 0.5).delayed(0.12); }
inline constexpr double bounceScale = 1.25;
// A session window's card growing out of the point it was opened from.
inline Animation windowEntrance(bool reduceMotion) { return reduceMotion ? Animation::easeOut(0.15) : Motion::land; }
inline constexpr double windowShownBy = 0.6;
// The card fading out with its closing window.
inline Animation windowExit(double seconds) { return Animation::easeOut(seconds); }
inline constexpr double windowStartScale = 0.45;

// What a view looks like on its way in: its opacity, its scale about
// `anchor` (unit point of its own rectangle, from the top-left) and a shift.
struct Look {
    double opacity = 1;
    double scale = 1;
    QPointF anchor{0.5, 0.5};
    QPointF offset;

    bool identity() const { return opacity >= 1 && scale == 1 && offset.isNull(); }
};

// The transitions of views coming in: a fade (rows, receipt, working
// indicator); a fade with a scale from 0.97 anchored at the bottom
// (permission card); a fade with a move in from the bottom edge of the
// thread (ended notice); a fade with a scale from 0.8 about the centre (the
// top bar's Stop).
enum class Transition { fade, fadeScaleBottom, fadeFromBottom, pop };

// The look at `progress` (0 hidden, 1 in place); `travel` is how far the
// move from the bottom starts below its place.
Look look(Transition transition, double progress, double travel = 0);

// The session window's card at `progress` of its entrance.
Look windowLook(double progress, QPointF anchor, bool reduceMotion);

}  // namespace ChatMotion

}  // namespace quillaro::app
