/*
 * Computes how much of a move is covered, and how fast, from the time since its start. Springs use
 * the closed formula for their damping, while curves first find the parameter whose x is the share
 * of time gone and then read y there. A spring's settling time is searched for once, when it is
 * made, and progress, velocity and duration then rely on it.
 */
#include "app/kit/animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillaro::app {

namespace {

constexpr double kSettled = 1e-3;

// Step response of a unit-mass spring starting at rest: returns the distance
// still to go (1 - progress) and progress's rate at time t.
struct SpringStep {
    double remaining;
    double rate;
};

// Each branch starts at remaining 1 and rate 0. Critical damping needs its own formula because
// both others would divide by zero at zeta = 1.
SpringStep springStep(double omega, double zeta, double t) {
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * t);
        return {decay * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t)),
                decay * omega * omega / wd * std::sin(wd * t)};
    }
    if (zeta == 1) {
        const double decay = std::exp(-omega * t);
        return {(1 + omega * t) * decay, omega * omega * t * decay};
    }
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;  // the slow root
    const double r2 = -zeta * omega - root;
    const double e1 = std::exp(r1 * t);
    const double e2 = std::exp(r2 * t);
    return {(r2 * e1 - r1 * e2) / (r2 - r1), r1 * r2 * (e2 - e1) / (r2 - r1)};
}

// An upper bound of |remaining| at time t, so settling is found without
// stepping through the oscillation.
double springEnvelope(double omega, double zeta, double t) {
    // The cosine and sine together have amplitude 1 / sqrt(1 - zeta²), about 1.67 at zeta 0.8.
    if (zeta < 1) return std::exp(-zeta * omega * t) / std::sqrt(1 - zeta * zeta);
    if (zeta == 1) return (1 + omega * t) * std::exp(-omega * t);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * omega + root;
    const double r2 = -zeta * omega - root;
    return (std::abs(r2) * std::exp(r1 * t) + std::abs(r1) * std::exp(r2 * t)) / (r1 - r2);
}

double bezier(double a, double b, double s) {
    // Coordinate of a cubic from 0 to 1 with control values a and b.
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double bezierSlope(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}

// The curve parameter whose x is `x`: Newton's method, bisection when it stalls.
double solveCurveX(double x1, double x2, double x) {
    double s = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, s) - x;
        if (std::abs(error) < 1e-9) return s;
        const double slope = bezierSlope(x1, x2, s);
        // Dividing by a nearly flat slope would throw s far off, so bisection takes over.
        if (std::abs(slope) < 1e-6) break;
        s -= error / slope;
    }
    // Bisection needs x to rise with s, which holds because timingCurve clamps x1 and x2 to 0…1.
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
        if (bezier(x1, x2, s) < x) lo = s;
        else hi = s;
        s = (lo + hi) / 2;
    }
    return s;
}

// The envelope falls monotonically, so double, then bisect.
double springSettle(double omega, double zeta) {
    // For response 0.32 at critical damping, 1 / omega is about 0.051 s; doubling stops at 16
    // times that, and bisection narrows it to about 0.47 s.
    double hi = 1 / omega;
    while (springEnvelope(omega, zeta, hi) > kSettled) hi *= 2;
    double lo = 0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        if (springEnvelope(omega, zeta, mid) > kSettled) lo = mid;
        else hi = mid;
    }
    // hi is the end known to be within the threshold; lo is still outside it.
    return hi;
}

}  // namespace

Animation Animation::spring(double response, double dampingFraction) {
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    // With no damping the envelope would never fall and springSettle would not end, hence the
    // floor.
    const double zeta = std::max(dampingFraction, 1e-3);
    return Animation(Spring{omega, zeta, springSettle(omega, zeta)});
}

Animation Animation::timingCurve(double x1, double y1, double x2, double y2, double duration) {
    // The y values are left unclamped, so a curve may overshoot its target or start backwards.
    return Animation(Curve{std::clamp(x1, 0.0, 1.0), y1, std::clamp(x2, 0.0, 1.0), y2, std::max(duration, 0.0)});
}

Animation Animation::delayed(double seconds) const {
    Animation copy = *this;
    // Replaces an earlier delay instead of adding to it.
    copy.delay_ = std::max(seconds, 0.0);
    return copy;
}

double Animation::progress(double elapsed) const {
    const double t = elapsed - delay_;
    if (t <= 0) return 0;
    if (const auto* spring = std::get_if<Spring>(&kind_)) {
        // Ends at exactly 1; the step from the formula's value is at most 1/1000 of the way.
        if (t >= duration() - delay_) return 1;
        return 1 - springStep(spring->omega, spring->damping, t).remaining;
    }
    const auto& curve = std::get<Curve>(kind_);
    // Comes before the division below, so a curve of zero length goes straight to 1 once t is
    // above 0.
    if (t >= curve.duration) return 1;
    return bezier(curve.y1, curve.y2, solveCurveX(curve.x1, curve.x2, t / curve.duration));
}

double Animation::velocity(double elapsed) const {
    const double t = elapsed - delay_;
    if (t <= 0 || t >= duration() - delay_) return 0;
    if (const auto* spring = std::get_if<Spring>(&kind_)) return springStep(spring->omega, spring->damping, t).rate;
    const auto& curve = std::get<Curve>(kind_);
    const double s = solveCurveX(curve.x1, curve.x2, t / curve.duration);
    const double dx = bezierSlope(curve.x1, curve.x2, s);
    // Where x stands still against s the quotient has no usable value, so the speed is given as 0.
    if (dx <= 1e-9) return 0;
    // The chain rule: dy/ds over dx/ds, then per second. A linear curve over 2 s gives 0.5.
    return bezierSlope(curve.y1, curve.y2, s) / dx / curve.duration;
}

double Animation::duration() const {
    if (const auto* curve = std::get_if<Curve>(&kind_)) return delay_ + curve->duration;
    return delay_ + std::get<Spring>(kind_).settle;
}

}  // namespace quillaro::app
