/*
 * Checks how one moment of the mascot becomes a MascotFrame, the set of values to be painted.
 * liveFrame combines the player's poses, the timeline's current and previous animations, the look
 * and the time; its last argument asks for reduced motion. stillFrame makes a frame from a fixed
 * pose and a body paint, and nextFrameTime picks the moment a running face shows next. Times are
 * plain seconds given by the tests, so no clock is involved.
 */
#include "app/mascot/mascot_frame.h"

#include <gtest/gtest.h>

#include "app/look/palette.h"
#include "core/avatar/avatar_library.h"

namespace quillaro::app {

namespace {

using quillaro::AvatarPlayer;

// Shared and const; expected poses are asked from this same player, so a change of the built-in
// avatar does not break the comparisons.
const AvatarPlayer& builtIn() {
    static const AvatarPlayer player(quillaro::AvatarLibrary::load(std::nullopt));
    return player;
}

TEST(LiveFrame, ReduceMotionShowsTheFirstPoseOpenEyedAndStill) {
    MascotTimeline timeline(MascotMood::reply);
    timeline.setMood(MascotMood::finished, 100);
    MascotLook look;
    look.eyeOpen = 0.5;
    // 0.3 s after the change, a moving face would be in the middle of its fade and wobble. With
    // reduced motion the new animation's pose at time 0 is shown unmixed instead.
    const MascotFrame frame = liveFrame(builtIn(), timeline, look, 100.3, true);
    EXPECT_EQ(frame.pose, builtIn().pose("celebrate", 0));
    // The look's own eye opening is kept; only the blink is left out.
    EXPECT_EQ(frame.open, 0.5);
    EXPECT_EQ(frame.breath, 1);
    EXPECT_EQ(frame.squash, 0);
    EXPECT_EQ(frame.swayX, 0);
    EXPECT_EQ(frame.swayY, 0);
    EXPECT_EQ(frame.tilt, 0);
    EXPECT_EQ(frame.eyeJitter, 0);
}

TEST(LiveFrame, SeedShiftsTheClockAndTheBlinks) {
    const MascotTimeline timeline(MascotMood::watching);
    MascotLook first, second;
    second.seed = 1;
    // Long after the timeline's start, so no fade or wobble mixes into the compared poses.
    const double at = 5000;
    const MascotFrame shifted = liveFrame(builtIn(), timeline, second, at, false);
    // A seed of 1 moves the clock by 13.7 s: the seeded face at 5000 has the pose of the unseeded
    // one at 5013.7.
    const MascotFrame later = liveFrame(builtIn(), timeline, first, at + 13.7, false);
    EXPECT_EQ(shifted.pose, later.pose);
    EXPECT_DOUBLE_EQ(shifted.swayY, later.swayY);
    // Over a minute the two faces blink at different moments.
    int different = 0;
    // Samples 20 times a second, since a blink is short and a coarser step could miss it.
    for (double t = 0; t < 60; t += 0.05)
        if (liveFrame(builtIn(), timeline, first, at + t, false).open !=
            liveFrame(builtIn(), timeline, second, at + t, false).open)
            ++different;
    EXPECT_GT(different, 0);
}

TEST(LiveFrame, ClosedEyesKeepASlitAndBlinkFromThere) {
    const MascotTimeline timeline(MascotMood::watching);
    MascotLook look;
    look.eyeOpen = 0;
    double lowest = 1;
    for (double t = 0; t < 30; t += 0.01) lowest = std::min(lowest, liveFrame(builtIn(), timeline, look, t, false).open);
    // Eyes asked to be shut stay 0.06 open, and a blink takes that down to 0.07 of itself: 0.06 x
    // 0.07 = 0.0042. The tolerance allows for samples that just miss the deepest point.
    EXPECT_NEAR(lowest, 0.06 * 0.07, 0.0005);
    // Without blinks, under reduced motion, the slit itself remains.
    EXPECT_EQ(liveFrame(builtIn(), timeline, look, 0, true).open, 0.06);
}

TEST(LiveFrame, RimsFollowTheMoodUnlessTheBodyIsTinted) {
    const MascotTimeline permission(MascotMood::permission);
    const MascotFrame ink = liveFrame(builtIn(), permission, {}, 0, true);
    EXPECT_EQ(ink.rimColor, Palette::amber());
    EXPECT_EQ(ink.rimAlpha, 0.8);
    EXPECT_EQ(ink.outlineColor, Palette::amber());
    // The outline has half the rim's alpha: 0.8 / 2 = 0.4 here, and 0.38 / 2 = 0.19 for the tinted
    // body.
    EXPECT_EQ(ink.outlineAlpha, 0.4);

    MascotLook tinted;
    tinted.tint = QColor::fromRgbF(0.27f, 0.46f, 0.96f);
    const MascotFrame tint = liveFrame(builtIn(), permission, tinted, 0, true);
    EXPECT_EQ(tint.rimColor, QColor(Qt::white));
    EXPECT_EQ(tint.rimAlpha, 0.38);
    // The tint replaces the mood's colour on the rim only; the outline keeps it, so the mood can
    // still be read.
    EXPECT_EQ(tint.outlineColor, Palette::amber());
    EXPECT_EQ(tint.outlineAlpha, 0.19);
}

TEST(LiveFrame, ChangeWobblesAndFadesFromThePreviousAnimation) {
    MascotTimeline timeline(MascotMood::watching);
    timeline.setMood(MascotMood::finished, 10);
    const MascotFrame atChange = liveFrame(builtIn(), timeline, {}, 10, false);
    // The wobble starts from rest, so the face does not jump at the moment of the change.
    EXPECT_EQ(atChange.squash, 0);
    EXPECT_EQ(atChange.pose, builtIn().pose("happy", 10));  // the fade starts at "happy"
    EXPECT_NE(liveFrame(builtIn(), timeline, {}, 10.1, false).squash, 0);
    // One second on, the fade of half a second is over, while the celebration is still running.
    EXPECT_EQ(liveFrame(builtIn(), timeline, {}, 11, false).pose, builtIn().pose("celebrate", 11));
    // By three seconds the wobble has died away to practically nothing.
    EXPECT_NEAR(liveFrame(builtIn(), timeline, {}, 13, false).squash, 0, 1e-6);
}

TEST(StillFrame, FallbacksShowOnlyWithoutAPaintRim) {
    const auto pose = builtIn().poseOf("neutral");
    // The last two arguments are the outline's and the rim's alpha for a paint without a rim; ink
    // has none, so both appear, in white.
    const MascotFrame ink = stillFrame(pose, MascotBody::ink(), 0.17, 0.34);
    EXPECT_EQ(ink.outlineColor, QColor(Qt::white));
    EXPECT_EQ(ink.outlineAlpha, 0.17);
    EXPECT_EQ(ink.rimColor, QColor(Qt::white));
    EXPECT_EQ(ink.rimAlpha, 0.34);
    const MascotFrame tinted = stillFrame(pose, MascotBody::tinted(Qt::red), 0.17, 0.34);
    // The tint's own rim wins over both arguments: 0.38 for the rim and half of it for the
    // outline.
    EXPECT_EQ(tinted.outlineAlpha, 0.19);
    EXPECT_EQ(tinted.rimAlpha, 0.38);
    EXPECT_EQ(tinted.open, 1);
    EXPECT_EQ(tinted.breath, 1);
}

// A running face's frames keep their beat: a tick a little off it shows the
// beat's moment (the frame drawn ahead for it); one half a frame or more
// off shows its own.
TEST(NextFrameTime, KeepsTheBeatWithinHalfAFrame) {
    // After a frame at 10 the beat is at 10.033 and half a step is 0.0165. A tick at 10.049 is
    // 0.016 late and is pulled back; one at 10.050 is 0.017 late and keeps its own time.
    const double step = 0.033;
    const struct {
        double now;
        double expected;
    } ticks[] = {
        {10.033, 10.033}, {10.037, 10.033}, {10.049, 10.033}, {10.020, 10.033},  // on, late, early
        {10.050, 10.050}, {10.300, 10.300}, {10.016, 10.016},                    // off the beat
    };
    for (const auto& tick : ticks) EXPECT_DOUBLE_EQ(nextFrameTime(10, step, tick.now), tick.expected) << tick.now;
}

}  // namespace

}  // namespace quillaro::app
