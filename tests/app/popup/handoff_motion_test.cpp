#include "app/popup/handoff_motion.h"

#include <gtest/gtest.h>

#include "app/popup/handoff_effects.h"

namespace quillaro::app {
namespace {

namespace M = HandoffMotion;

TEST(HandoffMotion, LightsFlyInArcsFromTheMascotToTheCard) {
    const QPointF from = HandoffEffects::lightsFrom(), to = HandoffEffects::lightsTo();
    EXPECT_EQ(from, QPointF(64.8, 144));
    EXPECT_EQ(to, QPointF(270, 232.2));

    const M::Light mid = M::light(4, 0.475, from, to);
    EXPECT_NEAR(mid.centre.x(), 167.4, 1e-9);
    EXPECT_NEAR(mid.centre.y(), 144.9, 1e-9);
    EXPECT_NEAR(mid.diameter, 9, 1e-9);
    EXPECT_NEAR(mid.scale, 0.725, 1e-9);
    EXPECT_NEAR(mid.opacity, 1, 1e-9);

    // At 0.3 the first light is past half way while the last three have not left.
    const M::Light first = M::light(0, 0.3, from, to);
    EXPECT_GT(first.opacity, 0.98);
    EXPECT_NEAR(first.diameter, 7.2, 1e-9);
    for (int i : {6, 7, 8}) {
        const M::Light waiting = M::light(i, 0.3, from, to);
        EXPECT_EQ(waiting.centre, from) << i;
        EXPECT_EQ(waiting.opacity, 0) << i;
        EXPECT_EQ(waiting.scale, 1) << i;
    }
    for (int i = 0; i < M::lights; ++i) {
        EXPECT_EQ(M::light(i, 0.001, from, to).opacity, 0) << "resting at t = 0.001: " << i;
        const M::Light landed = M::light(i, 1, from, to);
        EXPECT_NEAR(landed.opacity, 0, 1e-12) << i;
        EXPECT_NEAR(landed.centre.x(), to.x() + 6.3 * (i - 4), 1e-9) << "spread about the landing point: " << i;
        EXPECT_NEAR(landed.centre.y(), to.y(), 1e-9) << i;
        EXPECT_NEAR(landed.scale, 0.45, 1e-9) << i;
    }
    EXPECT_NEAR(M::light(8, 0.95, from, to).opacity, 0, 1e-12) << "the last light lands at 0.95";
    EXPECT_NEAR(M::light(1, 0.3, from, to).diameter, 9, 1e-9);
    EXPECT_NEAR(M::light(2, 0.3, from, to).diameter, 10.8, 1e-9);
}

// The effects' widget covers only part of the canvas: nothing they draw falls outside it
// (but the largest ring, which the canvas's own left edge cuts).
TEST(HandoffMotion, TheEffectsStayInsideTheirArea) {
    const QRectF area = HandoffEffects::area();
    for (int step = 0; step <= 100; ++step)
        for (int i = 0; i < M::lights; ++i) {
            const auto l = M::light(i, step / 100.0, HandoffEffects::lightsFrom(), HandoffEffects::lightsTo());
            const double reach = l.diameter * l.scale / 2 + M::lightShadowRadius;
            EXPECT_TRUE(area.contains(QRectF(l.centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach))))
                << "light " << i << " at " << step / 100.0;
        }
    const double ring = 135.0 / 2 + 1.5;
    const QPointF c = HandoffEffects::lightsFrom();
    EXPECT_LE(area.top(), c.y() - ring);
    EXPECT_GE(area.bottom(), c.y() + ring);
    EXPECT_GE(area.right(), c.x() + ring);
    EXPECT_EQ(area.left(), 0);
}

TEST(HandoffMotion, TheBurstGrowsThreeStaggeredRings) {
    // At the trigger: three small visible rings.
    for (int i = 0; i < M::burstRings; ++i) {
        const auto ring = M::burstRing(i, 0);
        EXPECT_EQ(ring.diameter, 27) << i;
        EXPECT_EQ(ring.lineWidth, 3) << i;
        EXPECT_EQ(ring.opacity, 0.75) << i;
    }
    // Ring 0 starts at 0.02 s, ring 1 at 0.18 s, ring 2 at 0.34 s.
    struct Case {
        int ring;
        double at;
        bool moved;
    };
    for (const Case& c : {Case{0, 0.019, false}, Case{0, 0.03, true}, Case{1, 0.17, false}, Case{1, 0.19, true},
                          Case{2, 0.33, false}, Case{2, 0.35, true}}) {
        EXPECT_EQ(M::burstRing(c.ring, c.at).diameter > 27, c.moved) << c.ring << " at " << c.at;
    }
    // Each grows over 0.95 s; the last is gone 1.29 s after the trigger.
    EXPECT_NEAR(M::burstLength, 1.29, 1e-9);
    for (int i = 0; i < M::burstRings; ++i) {
        const auto grown = M::burstRing(i, 0.02 + 0.16 * i + 0.95);
        EXPECT_EQ(grown.diameter, 135) << i;
        EXPECT_NEAR(grown.lineWidth, 0.6, 1e-9) << i;
        EXPECT_EQ(grown.opacity, 0) << i;
    }
    const auto halfway = M::burstRing(0, 0.02 + 0.475);
    EXPECT_GT(halfway.diameter, 81) << "an ease-out is past half its way at half its time";
    EXPECT_LT(halfway.opacity, 0.375);
}

TEST(HandoffMotion, TheCardShrinksRisesAndFadesAsItGoes) {
    struct Case {
        double presence, scale, offset, opacity;
    };
    for (const Case& c : {Case{1, 1, 0, 1}, Case{0, 0.97, -10, 0}, Case{0.5, 0.985, -5, 0.5},
                          Case{1.04, 1.0012, 0.4, 1}, Case{-0.02, 0.97, -10.2, 0}}) {
        const auto look = layerLook(M::cardTransition(0.1), c.presence);
        EXPECT_EQ(look.anchor, QPointF(0.5, 0.1));
        EXPECT_NEAR(look.scale, c.scale, 1e-9) << c.presence;
        EXPECT_NEAR(look.offset.y(), c.offset, 1e-9) << c.presence;
        EXPECT_NEAR(look.opacity, c.opacity, 1e-9) << c.presence;
    }
}

TEST(HandoffMotion, TheCopySymbolShrinksAwayAndTheNewOneGrowsIn) {
    struct Case {
        double progress;
        bool second;
        double scale, opacity;
    };
    for (const Case& c : {Case{0, false, 1, 1}, Case{0.25, false, 0.75, 0.5}, Case{0.5, true, 0.5, 0},
                          Case{0.75, true, 0.75, 0.5}, Case{1, true, 1, 1}, Case{1.1, true, 1.1, 1},
                          Case{-0.05, false, 1.05, 1}}) {
        const auto swap = M::symbolSwap(c.progress);
        EXPECT_EQ(swap.showsSecond, c.second) << c.progress;
        EXPECT_NEAR(swap.scale, c.scale, 1e-9) << c.progress;
        EXPECT_NEAR(swap.opacity, c.opacity, 1e-9) << c.progress;
    }
}

TEST(HandoffMotion, TheSpinnerTurnsWithTheClock) {
    constexpr Date epoch = 978307200;  // 2001-01-01
    // Dates near 2001 carry about 1e-7 s of rounding: 1e-4 degrees of angle.
    EXPECT_NEAR(M::spinnerAngle(epoch), 0, 1e-4);
    EXPECT_NEAR(M::spinnerAngle(epoch + 0.225), 90, 1e-4);
    EXPECT_NEAR(M::spinnerAngle(epoch + 0.45), 180, 1e-4);
    EXPECT_NEAR(M::spinnerAngle(epoch + 9 * 0.9 + 0.675), 270, 1e-4) << "one turn every 0.9 s";
    EXPECT_NEAR(M::spinnerAngle(epoch - 0.225), 270, 1e-4) << "before the epoch it still turns forwards";

    // Two spinners shown half a second apart show the same angle at every frame:
    // the angle depends on the frame's time alone.
    ManualClock clock(1'765'000'000.25);
    const double first = M::spinnerAngle(clock.now());
    clock.advance(0.5);
    const double later = M::spinnerAngle(clock.now());
    EXPECT_NEAR(std::fmod(later - first + 360, 360), 200, 1e-4);
}

}  // namespace
}  // namespace quillaro::app
