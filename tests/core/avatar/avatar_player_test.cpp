/*
 * Tests how the player turns an animation name and a time in seconds into a pose, and a time and
 * seed into a blink factor. Expected poses are built from the definition's own faces with
 * AvatarPose::mix, while the step times and blink settings are written out as numbers. Those
 * numbers come from the built-in definition, so retiming an animation there breaks them. The
 * results depend on the arguments alone, which lets the tests ask for times in whatever order they
 * like.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/avatar/avatar_library.h"
#include "core/avatar/avatar_player.h"

namespace quillaro {
namespace {

// Gives each test a player on the built-in definition, and faces from that same definition to
// compare with. face() uses at(), so a misspelled name throws instead of giving a default pose.
class AvatarPlayerTest : public ::testing::Test {
protected:
    AvatarPlayer player{AvatarLibrary::load(std::nullopt)};
    AvatarPose face(const char* name) { return AvatarPose(player.definition().expressions.at(name)); }
};

// Blended poses go through floating-point arithmetic, so these fields are compared within 1e-9
// rather than for equality.
void expectNear(const AvatarPose& a, const AvatarPose& b) {
    EXPECT_NEAR(a.head.x, b.head.x, 1e-9);
    EXPECT_NEAR(a.head.y, b.head.y, 1e-9);
    EXPECT_NEAR(a.left.width, b.left.width, 1e-9);
    EXPECT_NEAR(a.left.angle, b.left.angle, 1e-9);
    EXPECT_NEAR(a.right.angle, b.right.angle, 1e-9);
    EXPECT_NEAR(a.spacing, b.spacing, 1e-9);
}

TEST_F(AvatarPlayerTest, DefaultPoseIsTheBuiltInNeutralFace) {
    EXPECT_EQ(AvatarPose(), face("neutral"));
    EXPECT_EQ(player.pose("no-such-animation", 3), face("neutral"));
    EXPECT_EQ(player.poseOf("no-such-face"), face("neutral"));
    // An empty definition has no neutral face to fall back on, so the default-made pose is the
    // last resort.
    AvatarPlayer empty{AvatarDefinition{}};
    EXPECT_EQ(empty.pose("idle", 1), AvatarPose());
}

TEST_F(AvatarPlayerTest, ExpressionPoseCarriesMotionAndColours) {
    AvatarPose brows = face("angry-brows");
    EXPECT_EQ(brows.shakeBody, 1);
    EXPECT_EQ(brows.driftBody, 0);
    EXPECT_EQ(brows.colorAmount, 1);
    EXPECT_EQ(brows.eyeColor, "#610000");
    AvatarPose uneasy = face("uneasy-left");
    EXPECT_EQ(uneasy.shakeEyes, 1);
    EXPECT_EQ(uneasy.driftBody, 1);
    EXPECT_FALSE(uneasy.eyeColor);
    EXPECT_EQ(face("joyful-wide").colorAmount, 0);
}

TEST_F(AvatarPlayerTest, IdleCyclesThroughItsTwoFaces) {
    AvatarPose glance = face("upward-side-glance"), curious = face("curious-left");
    struct Row { double time; bool backward; double progress; };
    // The move to the second face runs from 5.2 to 5.7 s, the move back from 10.9 to 11.4 s, where
    // the cycle ends; 12.4 s is therefore 1.0 s again. Progress at 5.45 s is 0.25 / 0.5 = 0.5. The
    // rows use only 0, 0.5 and 1, which smooth easing leaves unchanged, so they need no ease().
    const Row rows[] = {{1.0, false, 0}, {12.4, false, 0}, {5.2, false, 0}, {5.45, false, 0.5}, {5.7, false, 1}, {11.15, true, 0.5}};
    for (const Row& row : rows) {
        AvatarPose expected = row.backward ? AvatarPose::mix(curious, glance, row.progress) : AvatarPose::mix(glance, curious, row.progress);
        expectNear(player.pose("idle", row.time), expected);
    }
    // Before time zero the cycle runs the same way: -0.1 s is inside the move back.
    AvatarPose before = player.pose("idle", -0.1);
    // -0.1 s wraps to 11.4 - 0.1 = 11.3 s, giving a progress of 0.8, which smooth easing turns
    // into 0.896.
    double progress = (11.3 - 10.9) / 0.5;
    expectNear(before, AvatarPose::mix(curious, glance, AvatarPlayer::ease(progress, "smooth")));
    EXPECT_EQ(player.pose("waking", 123.4), face("eyes-closed"));
    // Whole cycles: "sleeping" lasts 12.3 s, "searching" 16.8 s.
    expectNear(player.pose("sleeping", 3.9), player.pose("sleeping", 3.9 + 12.3));
    expectNear(player.pose("searching", 2.45), player.pose("searching", 2.45 + 16.8));
    // 12.3 s is the length of "sleeping"; shifting "searching" by it must change the pose, which
    // shows that each wraps at its own length.
    EXPECT_NE(player.pose("searching", 2.45), player.pose("searching", 2.45 + 12.3));
}

TEST_F(AvatarPlayerTest, MixAndEase) {
    AvatarPose plain = face("joyful-wide"), coloured = face("angry-brows");
    AvatarPose half = AvatarPose::mix(plain, coloured, 0.5);
    EXPECT_EQ(half.bodyColor, "#ba3636");
    EXPECT_DOUBLE_EQ(half.colorAmount, 0.5);
    EXPECT_EQ(AvatarPose::mix(plain, coloured, 0.01).bodyColor, "#ba3636");  // a has none: b's at once
    EXPECT_EQ(AvatarPose::mix(coloured, plain, 0.99).bodyColor, "#ba3636");  // b has none: a's to the end
    // The amount isn't clamped: at 2 the mix runs past the second pose, a + 2(b - a) = 2b - a.
    AvatarPose twice = AvatarPose::mix(plain, coloured, 2);
    EXPECT_DOUBLE_EQ(twice.head.x, 2 * coloured.head.x - plain.head.x);
    EXPECT_DOUBLE_EQ(twice.right.angle, 2 * coloured.right.angle - plain.right.angle);

    // Progress outside 0 to 1 is held to the nearer end, and NaN counts as 0.
    for (const char* name : {"linear", "snap", "smooth"}) {
        EXPECT_EQ(AvatarPlayer::ease(-3, name), 0) << name;
        EXPECT_EQ(AvatarPlayer::ease(7, name), 1) << name;
        EXPECT_EQ(AvatarPlayer::ease(NAN, name), 0) << name;
    }
    // No name means smooth: 3 · 0.25² - 2 · 0.25³ = 0.15625.
    EXPECT_DOUBLE_EQ(AvatarPlayer::ease(0.25, std::nullopt), 0.15625);
    // Snap holds the old pose until progress reaches 1.
    EXPECT_EQ(AvatarPlayer::ease(0.999, "snap"), 0);
    EXPECT_DOUBLE_EQ(AvatarPlayer::ease(0.3, "linear"), 0.3);
}

TEST_F(AvatarPlayerTest, BlinksFollowTheScheduleAndTheSeed) {
    // "sleeping": base 4.8 s, mean 8 s, jitter 1.5 s, duration 0.42 s.
    double seed = 3;
    // Repeats the player's seeded noise: the fraction of x lies in [0, 1) and is stretched to [-1,
    // 1), so the first blink starts between 3.3 and 6.3 s. The formula must match the player's
    // digit for digit, or the times below miss the blink.
    double x = std::sin(78.233 * seed + 12.9898 * 0) * 43758.5453;
    double start0 = 4.8 + 1.5 * (2 * (x - std::floor(x)) - 1);
    EXPECT_EQ(player.blink("sleeping", start0 - 0.01, seed), 1);
    // Half of the 0.42 s has passed here, and the factor is down to 0.07, not to 0.
    EXPECT_NEAR(player.blink("sleeping", start0 + 0.21, seed), 0.07, 1e-9);
    EXPECT_NEAR(player.blink("sleeping", start0, seed), 1, 1e-9);
    EXPECT_NEAR(player.blink("sleeping", start0 + 0.42, seed), 1, 1e-9);
    EXPECT_EQ(player.blink("sleeping", start0 + 0.5, seed), 1);
    EXPECT_EQ(player.blink("sleeping", 1.0, seed), 1);  // nothing before the first interval

    // Same time and seed, same answer; another seed moves the blink.
    EXPECT_EQ(player.blink("idle", 40.3, 1), player.blink("idle", 40.3, 1));
    int differ = 0;
    // Two seeds may well agree at a given moment, as the factor is 1 between blinks, so a whole
    // minute is sampled and one difference is enough.
    for (double t = 0; t < 60; t += 0.05) differ += player.blink("idle", t, 1) != player.blink("idle", t, 2);
    EXPECT_GT(differ, 0);
    EXPECT_EQ(player.blink("no-such", 5, 1), 1);
    // An infinite time has no place in the schedule and gives the open value, 1.
    EXPECT_EQ(player.blink("sleeping", INFINITY, 1), 1);
}

}  // namespace
}  // namespace quillaro
