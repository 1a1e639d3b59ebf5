// The hand-off's effects as pure functions of time: the ring burst out of the
// bar's mascot, the nine lights that fly from the mascot down to the card,
// and the spinner of the status row. Views draw what these give for the
// current time, so every frame can be checked without a display.
#pragma once

#include <QPointF>

#include "app/kit/animation.h"
#include "app/popup/layer_presence.h"
#include "core/base/clock.h"

namespace quillaro::app::HandoffMotion {

// ---- Ring burst: three rings grow out of the mascot, one after another.
inline constexpr int burstRings = 3;
inline constexpr double ringStartDelay = 0.02;  // after the trigger
inline constexpr double ringStagger = 0.16;     // between rings
inline constexpr double ringGrowth = 0.95;      // seconds of the ease-out
// How long after a trigger the last ring has gone.
inline constexpr double burstLength = ringStartDelay + (burstRings - 1) * ringStagger + ringGrowth;

struct BurstRing {
    double diameter = 0;
    double lineWidth = 0;
    double opacity = 0;
};

// Ring `index` `elapsed` seconds after the last trigger: small and visible
// at the trigger, large and gone once it has grown.
BurstRing burstRing(int index, double elapsed);

// ---- Flying lights: nine dots in arcs of three heights, landing spread around `to`.
inline constexpr int lights = 9;
inline constexpr double lightFlight = 0.55;   // of the progress t, per light
inline constexpr double lightStagger = 0.05;  // between lights
inline constexpr double lightShadowRadius = 5.4;
inline constexpr double lightShadowOpacity = 0.9;
// The model's fly goes from 0 to 1 with this easing, one second into a hand-off.
inline const Animation flight = Animation::easeInOut(0.8);

struct Light {
    QPointF centre;
    double diameter = 0;
    double scale = 1;    // about the centre
    double opacity = 0;  // none while resting
};

// Light `index` (0…8) at flight progress `t` (0…1).
Light light(int index, double t, QPointF from, QPointF to);

// ---- The card's coming and going: it shrinks to 0.97 about its top edge,
// rises 10 and fades as `presence` goes from 1 to 0.
inline const Animation cardIn = Animation::spring(0.45, 0.82);  // as the hand-off turns ready
inline const Animation cardOut = Animation::spring(0.42, 0.78);

// `top`: the card's top edge as a share of its widget's height.
LayerTransition cardTransition(double top);

// ---- The copy button's symbol swap: the old symbol shrinks and fades, the
// new one grows back in its place; past the target (a spring's overshoot)
// the new one swells a little.
struct SymbolSwap {
    bool showsSecond = false;
    double scale = 1;
    double opacity = 1;
};

// `progress` 0 shows the first symbol at rest, 1 the second.
SymbolSwap symbolSwap(double progress);

// ---- Spinner: an open circle turning once every 0.9 s, in step with the clock.
inline constexpr double spinnerTurn = 0.9;
inline constexpr double spinnerArc = 0.72;  // share of the circle drawn
inline constexpr double spinnerSize = 14.4;
inline constexpr double spinnerLine = 2.2;

// Degrees clockwise at `now`: every spinner on screen shows the same angle.
double spinnerAngle(Date now);

}  // namespace quillaro::app::HandoffMotion
