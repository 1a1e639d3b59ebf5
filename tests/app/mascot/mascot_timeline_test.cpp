/*
 * Checks which animation a face shows over time as its mood changes. A MascotTimeline holds the
 * mood, an optional fixed animation, the animation to fade from and the time of the last change;
 * setMood and setFixedAnimation update these, and current and fade only read them for a given
 * time. Changes are made at times the tests choose, then queried before, at and after them. The
 * last tests cover the tables of rims, animations and names.
 */
#include "app/mascot/mascot_timeline.h"

#include <gtest/gtest.h>

#include "app/look/palette.h"

namespace quillaro::app {

namespace {

using A = AvatarAnimation;
using M = MascotMood;

// A mood change at time 10, then what the face shows at later times.
struct Change {
    // Used as the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    M from, to;
    std::vector<std::pair<double, A>> shows;  // time → animation
    // Where the fade starts: worked out with the new mood before the change
    // takes effect, so the mood's own animation, never the transition's.
    A previous;
};

// Runs its one test body once for each Change in the table below.
class MoodChange : public ::testing::TestWithParam<Change> {};

TEST_P(MoodChange, ShowsTransitionAnimationsThenTheMoods) {
    const Change& c = GetParam();
    MascotTimeline timeline(c.from);
    timeline.setMood(c.to, 10);
    EXPECT_EQ(timeline.previous(), c.previous);
    EXPECT_EQ(timeline.changedAt(), 10);
    // Compares names and not enum values, so a failure prints something readable.
    for (const auto& [time, shown] : c.shows)
        EXPECT_EQ(animationName(timeline.current(time)), animationName(shown)) << "at " << time;
}

// Celebrating lasts 3.2 s, so 13.19 still shows it and 13.21 does not; waking lasts 1 s, with
// 10.99 and 11.01 on either side of its end. Waking plays only on leaving sleepy or asleep for a
// waking mood, not between those two, and gives way to celebrating when both would apply.
INSTANTIATE_TEST_SUITE_P(
    Moods, MoodChange,
    ::testing::Values(
        Change{"finish", M::watching, M::finished, {{10, A::celebrate}, {13.19, A::celebrate}, {13.21, A::happy}}, A::happy},
        Change{"wake", M::asleep, M::watching, {{10.99, A::waking}, {11.01, A::working}}, A::working},
        Change{"sleepyToReply", M::sleepy, M::reply, {{10.5, A::waking}, {11.01, A::listening}}, A::listening},
        Change{"deeperSleep", M::sleepy, M::asleep, {{10, A::sleeping}}, A::sleeping},
        Change{"lighterSleep", M::asleep, M::sleepy, {{10, A::idle}}, A::idle},
        Change{"errorToWatching", M::error, M::watching, {{10, A::working}}, A::working},
        Change{"celebrateBeatsWaking", M::asleep, M::finished, {{10.5, A::celebrate}, {12, A::celebrate}, {13.3, A::happy}},
               A::happy},
        Change{"permission", M::watching, M::permission, {{10, A::surprised}}, A::surprised}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MascotTimeline, NewFaceShowsItsAnimationAtOnce) {
    MascotTimeline finished(M::finished);
    EXPECT_EQ(finished.current(0), A::happy);
    // The change is dated far in the past, so at time 0 the fade is already complete and no
    // celebration plays, even for a face that begins as finished.
    EXPECT_EQ(finished.changedAt(), -100);
    EXPECT_EQ(finished.fade(0), 1);
    // A fixed animation given at construction takes the place of the mood's own from the start.
    EXPECT_EQ(MascotTimeline(M::asleep, A::curious).previous(), A::curious);
}

TEST(MascotTimeline, FadeEasesInOverHalfASecond) {
    MascotTimeline timeline(M::watching);
    timeline.setMood(M::finished, 10);
    EXPECT_EQ(timeline.fade(9), 0);
    EXPECT_EQ(timeline.fade(10), 0);
    // The fade follows m * m * (3 - 2m), with m the share of the half second gone by. At 10.125 m
    // is 0.125 / 0.5 = 0.25, giving 0.0625 x 2.5 = 0.15625.
    EXPECT_DOUBLE_EQ(timeline.fade(10.125), 0.15625);  // m 0.25
    EXPECT_DOUBLE_EQ(timeline.fade(10.25), 0.5);
    EXPECT_EQ(timeline.fade(10.5), 1);
    // A time that is not a number gives 0 and does not spread into the blended pose.
    EXPECT_EQ(timeline.fade(std::nan("")), 0);
}

TEST(MascotTimeline, FixedAnimationHoldsAcrossMoodsAndRestartsTheChange) {
    MascotTimeline timeline(M::watching);
    timeline.setFixedAnimation(A::idle, 5);
    EXPECT_EQ(timeline.current(5), A::idle);
    // As with a mood, the fade starts from the animation now chosen, not from the one shown
    // before.
    EXPECT_EQ(timeline.previous(), A::idle);
    timeline.setMood(M::reply, 6);
    // The new mood is stored but stays hidden behind the fixed animation; it comes to light at
    // time 30.
    EXPECT_EQ(timeline.current(6), A::idle);
    EXPECT_EQ(timeline.changedAt(), 6);  // the wobble still plays

    timeline.setFixedAnimation(A::happy, 20);
    EXPECT_EQ(timeline.current(20), A::happy);
    EXPECT_EQ(timeline.previous(), A::happy);
    timeline.setFixedAnimation(std::nullopt, 30);
    // Dropping the fixed animation uncovers the reply mood set at 6, whose animation is listening.
    EXPECT_EQ(timeline.current(30), A::listening);
    EXPECT_EQ(timeline.previous(), A::listening);
    EXPECT_EQ(timeline.changedAt(), 30);

    timeline.setMood(M::reply, 40);  // the same mood: no change
    // Setting an equal mood must leave the time alone, or repeated updates would restart the
    // wobble over and over.
    EXPECT_EQ(timeline.changedAt(), 30);
}

TEST(MascotMoods, RimsAndAnimations) {
    EXPECT_EQ(rimOf(M::permission).color, Palette::amber());
    EXPECT_EQ(rimOf(M::reply).color, Palette::blue());
    EXPECT_EQ(rimOf(M::finished).color, Palette::green());
    EXPECT_EQ(rimOf(M::error).color, Palette::red());
    EXPECT_EQ(rimOf(M::error).alpha, 0.8);
    // Moods that ask nothing of the user share a fainter white rim.
    for (M quiet : {M::watching, M::sleepy, M::asleep}) {
        EXPECT_EQ(rimOf(quiet).color, QColor(Qt::white));
        EXPECT_EQ(rimOf(quiet).alpha, 0.34);
    }
    EXPECT_EQ(animationOf(M::sleepy), A::idle);
    EXPECT_EQ(animationOf(M::error), A::scared);
}

TEST(AvatarAnimations, NamesRoundTripAndOthersAreNone) {
    // The count matches the animation cells expected of the gallery, so a new animation changes
    // both tests.
    ASSERT_EQ(allAvatarAnimations().size(), 23u);
    EXPECT_EQ(animationName(allAvatarAnimations().front()), "sleeping");
    EXPECT_EQ(animationName(allAvatarAnimations().back()), "celebrate");
    // The lookup must undo the naming for every value, which also rules out two animations sharing
    // a name.
    for (A animation : allAvatarAnimations()) EXPECT_EQ(avatarAnimationNamed(animationName(animation)), animation);
    // The lookup is case-sensitive, and an unknown text gives no animation, not a default one.
    EXPECT_FALSE(avatarAnimationNamed("Happy"));
    EXPECT_FALSE(avatarAnimationNamed(""));
}

}  // namespace

}  // namespace quillaro::app
