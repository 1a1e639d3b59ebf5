#include "app/popup/handoff_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/look/lerp.h"

namespace quillaro::app::HandoffMotion {
namespace {

// Ring sizes at rest (just fired) and fully grown.
constexpr BurstRing kSmall{27, 3, 0.75};
constexpr BurstRing kLarge{135, 0.6, 0};

// Arc heights and diameters step with the light's row of three.
constexpr double kScale = 0.9;
constexpr double kSpread = 6.3;  // sideways between landing points
constexpr double kShrink = 0.55;

constexpr double kCardScale = 0.97;
constexpr double kCardRise = -10;
constexpr double kSwapSmallest = 0.5;  // the symbols' size half way through a swap

// 2001-01-01 in seconds since 1970: the spinner's turns count from there.
constexpr Date kSpinnerEpoch = 978307200;

}  // namespace

BurstRing burstRing(int index, double elapsed) {
    const Animation grow = Animation::easeOut(ringGrowth).delayed(ringStartDelay + index * ringStagger);
    const double k = grow.progress(std::max(elapsed, 0.0));
    return {lerp(kSmall.diameter, kLarge.diameter, k), lerp(kSmall.lineWidth, kLarge.lineWidth, k),
            lerp(kSmall.opacity, kLarge.opacity, k)};
}

Light light(int index, double t, QPointF from, QPointF to) {
    const int row = index % 3;
    const int side = index - lights / 2;
    const double p = std::clamp((t - lightStagger * index) / lightFlight, 0.0, 1.0);
    const double e = p * p * (3 - 2 * p);
    const double lift = (14 * row + 34) * kScale * std::sin(std::numbers::pi * e);
    Light out;
    out.centre = {from.x() + e * (to.x() + kSpread * side - from.x()), from.y() + e * (to.y() - from.y()) - lift};
    out.diameter = (2 * row + 8) * kScale;
    out.scale = 1 - kShrink * e;
    out.opacity = t > 0.001 ? std::sin(std::numbers::pi * p) : 0;
    return out;
}

LayerTransition cardTransition(double top) { return {kCardScale, {0.5, top}, {0, kCardRise}, true}; }

SymbolSwap symbolSwap(double progress) {
    const double away = std::abs(progress - 0.5) * 2;  // 1 at either end, 0 half way
    return {progress >= 0.5, lerp(kSwapSmallest, 1, away), std::clamp(away, 0.0, 1.0)};
}

double spinnerAngle(Date now) {
    const double s = std::fmod(now - kSpinnerEpoch, spinnerTurn);
    return 360 * (s < 0 ? s + spinnerTurn : s) / spinnerTurn;
}

}  // namespace quillaro::app::HandoffMotion
