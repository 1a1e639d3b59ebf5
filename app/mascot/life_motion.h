// LifeMotion: how far a live face moves — its breathing, bob, drift, shake,
// tilt and the wobble after a change, in figure units and degrees. The
// frames move the figure by these, and the layout keeps room for them.
#pragma once

#include <cmath>
#include <numbers>

namespace quillaro::app::LifeMotion {

inline constexpr double bob = 3;       // up and down
inline constexpr double driftX = 7;    // with the pose's drift
inline constexpr double driftY = 3;
inline constexpr double shake = 2.2;   // sideways, with the pose's shake
inline constexpr double breath = 0.012;
inline constexpr double tilt = 0.6;    // degrees
inline constexpr double roll = 0.35;   // the body's roll per degree of the head's

// The wobble `since` seconds after a change: the body squashes by this
// fraction of its height (stretches when negative) and widens by 0.6 of it.
inline double squash(double since) { return 0.055 * std::exp(-6 * since) * std::sin(16 * since); }
// The wobble's extremes: its first squash and the stretch after it, where
// the wave's slope meets the fall of its envelope.
inline double deepestSquash() { return squash(std::atan(16.0 / 6) / 16); }
inline double deepestStretch() { return -squash((std::atan(16.0 / 6) + std::numbers::pi) / 16); }

}  // namespace quillaro::app::LifeMotion
