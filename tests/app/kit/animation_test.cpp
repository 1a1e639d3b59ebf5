#include "app/kit/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/kit/animated_value.h"

namespace quillaro::app {

namespace {

// Critically damped step response from rest, x(t) = 1 − (1 + ωt)·e^(−ωt), ω = 2π / response.
double criticalStep(double response, double t) {
    const double w = 2 * std::numbers::pi / response;
    return 1 - (1 + w * t) * std::exp(-w * t);
}

TEST(Animation, CriticallyDampedSpringsFollowTheirClosedForm) {
    struct Case {
        const Animation& spring;
        double response;
    };
    for (const Case& c : {Case{Motion::snappy, 0.32}, Case{Motion::move, 0.4}}) {
        for (double t : {0.0, 0.05, 0.1, 0.2, 0.3}) {
            EXPECT_NEAR(c.spring.progress(t), criticalStep(c.response, t), 1e-9) << c.response << " at " << t;
        }
    }
    // Worked values of snappy, ω = 19.635 per second.
    EXPECT_NEAR(Motion::snappy.progress(0.1), 0.584023, 1e-6);
    EXPECT_NEAR(Motion::snappy.velocity(0.1), 5.411586, 1e-5);
    // Never past the target, settled within 1/1000 after about 0.47 s.
    for (double t = 0; t < 1; t += 0.01) EXPECT_LE(Motion::snappy.progress(t), 1.0);
    EXPECT_NEAR(Motion::snappy.duration(), 0.47025, 1e-4);
    EXPECT_EQ(Motion::snappy.progress(0.48), 1.0);
}

TEST(Animation, LandOvershootsOnceAsAnUnderdampedSpring) {
    // ζ = 0.8: the peak comes at π / ω_d, ω_d = ω·√(1 − ζ²), and overshoots by e^(−ζπ/√(1 − ζ²)).
    const double peak = 0.34 / (2 * 0.6);
    EXPECT_NEAR(Motion::land.progress(peak), 1 + std::exp(-0.8 * std::numbers::pi / 0.6), 1e-9);
    EXPECT_NEAR(Motion::land.velocity(peak), 0, 1e-9);
    EXPECT_NEAR(Motion::land.progress(0.1), 0.626237, 1e-6);
    EXPECT_GT(Motion::land.velocity(0.2), 0);
    EXPECT_LT(Motion::land.velocity(0.35), 0);
}

TEST(Animation, TimingCurvesAtChosenTimes) {
    struct Case {
        Animation curve;
        double at;
        double expected;
    };
    const Case cases[] = {
        {Animation::easeOut(0.2), 0.05, 0.378138},   {Animation::easeOut(0.2), 0.1, 0.684643},
        {Animation::easeIn(0.2), 0.05, 0.093465},    {Animation::easeIn(0.2), 0.1, 0.315357},
        {Animation::easeInOut(0.9), 0.225, 0.129162}, {Animation::easeInOut(0.9), 0.45, 0.5},
        {Animation::linear(0.5), 0.125, 0.25},       {Animation::easeOut(0.08), 0.08, 1},
        {Animation::easeOut(0.08), -1, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.progress(c.at), c.expected, 1e-6) << c.at;
    EXPECT_DOUBLE_EQ(Animation::easeOut(0.2).duration(), 0.2);
    // An ease-out starts at its fastest: y2 / x2 = 1 / 0.58 times the mean speed.
    EXPECT_NEAR(Animation::easeOut(0.2).velocity(1e-6), 1 / 0.58 / 0.2, 0.01);
    EXPECT_NEAR(Animation::easeOut(0.2).velocity(0.1999999), 0, 0.01);
}

TEST(Animation, ADelayHoldsTheStart) {
    const Animation late = Motion::snappy.delayed(0.15);
    EXPECT_EQ(late.progress(0.1), 0);
    EXPECT_NEAR(late.progress(0.25), Motion::snappy.progress(0.1), 1e-12);
    EXPECT_NEAR(late.duration(), Motion::snappy.duration() + 0.15, 1e-12);
}

TEST(AnimatedValue, RetargetingASpringKeepsValueAndSpeedAndCarriesTheSpeedOn) {
    AnimatedValue x(0);
    x.animate(100, Motion::snappy, 10.0);
    const double t = 10.1;
    const double before = x.value(t);
    const double speed = x.velocity(t);
    EXPECT_NEAR(before, 58.4023, 1e-3);

    x.animate(50, Motion::snappy, t);
    EXPECT_NEAR(x.value(t), before, 1e-9);
    EXPECT_NEAR(x.velocity(t), speed, 1e-9);
    EXPECT_EQ(x.target(), 50);

    // The same spring started afresh from that position and speed:
    // x(s) = 50 + (A + B·s)·e^(−ωs), A = x0 − 50, B = v0 + ωA.
    const double w = 2 * std::numbers::pi / 0.32;
    const double a = before - 50, b = speed + w * a;
    for (double s : {0.01, 0.05, 0.2}) {
        EXPECT_NEAR(x.value(t + s), 50 + (a + b * s) * std::exp(-w * s), 1e-6) << s;
    }
    EXPECT_TRUE(x.moving(t + 0.4));
    EXPECT_FALSE(x.moving(t + 0.6));
    EXPECT_EQ(x.value(t + 0.6), 50);
}

TEST(AnimatedValue, RetargetingACurveKeepsTheValueAndSetJumps) {
    AnimatedValue x(1);
    x.animate(0, Animation::easeOut(0.2), 0);
    const double mid = x.value(0.05);
    x.animate(1, Animation::easeOut(0.08), 0.05);
    EXPECT_NEAR(x.value(0.05), mid, 1e-12);
    EXPECT_NEAR(x.value(0.0500001), mid, 1e-4);
    EXPECT_NEAR(x.settlesAt(), 0.2, 1e-12);  // the first move still runs to its end
    EXPECT_EQ(x.value(0.2), 1);

    x.set(7);
    EXPECT_EQ(x.value(0.06), 7);
    EXPECT_FALSE(x.moving(0.06));
    // The same target again starts no move.
    x.animate(7, Motion::snappy, 1);
    EXPECT_FALSE(x.moving(1));
}

}  // namespace

}  // namespace quillaro::app
