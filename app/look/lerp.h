// The value `t` of the way from `a` to `b`, for looks and motions that blend
// two values.
#pragma once

namespace quillaro::app {

constexpr double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace quillaro::app
