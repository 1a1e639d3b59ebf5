/*
 * Checks the numbers behind the intro: the outline that grows from the mascot's face to the card
 * or the bar, and the look of face, content and hub in each phase. The functions take a phase or a
 * progress and return plain values, so no window or clock is needed. A phase gives the values to
 * end up at, not a moment on the way; the animations returned beside them carry the timing.
 */
#include <gtest/gtest.h>

#include "app/popup/intro_look.h"
#include "app/popup/reveal_shape.h"

namespace quillaro::app {

namespace WP = WindowPlacement;

namespace {

// Compares each edge value on its own within 1e-9, since interpolated rectangles need not be equal
// to the last bit.
void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

}  // namespace

TEST(RevealShape, GrowsFromTheFacesCircleToTheCardWithCornersOfTwenty) {
    // The face of a pointer in the card's top left corner.
    const QRectF card(500, 100, 440, 540);
    // The card spans y 100 to 640 and the pointer at 640 is at its top, so y grows upwards here.
    // The face comes back in the card's own coordinates, with y growing down, 4 in from the left
    // and the top.
    const auto intro = WP::panelIntro({500, 640}, card);
    ASSERT_EQ(intro.face, QRectF(4, 4, 84, 84));
    const QRectF in(0, 0, 440, 540);

    const auto start = revealShape(0, intro.face, in);
    expectRect(start.rect, intro.face);
    EXPECT_DOUBLE_EQ(start.corner, 42);  // a circle

    // Each value is the mean of its two ends: x (4 + 0) / 2 = 2, width (84 + 440) / 2 = 262,
    // height (84 + 540) / 2 = 312.
    const auto half = revealShape(0.5, intro.face, in);
    expectRect(half.rect, QRectF(2, 2, 262, 312));
    EXPECT_DOUBLE_EQ(half.corner, 31);  // the average of 42 and 20

    const auto end = revealShape(1, intro.face, in);
    expectRect(end.rect, in);
    EXPECT_DOUBLE_EQ(end.corner, 20);
    EXPECT_EQ(end.path().boundingRect(), in);
}

// Halfway the rect is (100 + 400) / 2 = 250 wide and (100 + 20) / 2 = 60 high. The corner would be
// the mean of 50 and 20; without the cap it would be larger than the shape can hold.
TEST(RevealShape, TheCornerIsCappedByHalfTheShortSide) {
    const auto half = revealShape(0.5, QRectF(0, 0, 100, 100), QRectF(0, 0, 400, 20));
    expectRect(half.rect, QRectF(0, 0, 250, 60));
    EXPECT_DOUBLE_EQ(half.corner, 30);  // 35 wanted, half of 60 allowed
}

TEST(BarRevealShape, MorphsFromTheFaceToTheBarsCapsule) {
    const auto intro = WP::spotlightIntro();
    const auto start = barRevealShape(0, intro.face, WP::spotlightBar);
    expectRect(start.rect, QRectF(22.8, 102, 84, 84));
    // 0.45 of the face's 84, so the bar's outline starts a little squarer than the panel's, which
    // starts as a full circle of 42.
    EXPECT_NEAR(start.corner, 37.8, 1e-9);
    const auto end = barRevealShape(1, intro.face, WP::spotlightBar);
    expectRect(end.rect, WP::spotlightBar);
    EXPECT_NEAR(end.corner, 25.2, 1e-9);
}

TEST(IntroLook, ThePanelFaceGrowsOutOfThePointerThenSettlesInTheHeader) {
    const WP::IntroGeometry intro{{10, 40}, {4, 4, 84, 84}};
    struct Row {
        IntroPhase phase;
        double scale, opacity, shadow, eyes, rate;
        bool revealed;
    };
    // The face is tiny and invisible up to the glow, the eyes open one phase after it appears, the
    // shadow goes when the morph starts, and the rate drops to 12 only at the end.
    const Row rows[] = {
        {IntroPhase::idle, 0.04, 0, 0.3, 0, 30, false}, {IntroPhase::glow, 0.04, 0, 0.3, 0, 30, false},
        {IntroPhase::face, 1, 1, 0.3, 0, 30, false},    {IntroPhase::eyes, 1, 1, 0.3, 1, 30, false},
        {IntroPhase::morph, 1, 1, 0, 1, 30, true},      {IntroPhase::done, 1, 1, 0, 1, 12, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.phase));
        const auto face = IntroLook::panelFace(row.phase, intro);
        EXPECT_EQ(face.scale, row.scale);
        EXPECT_EQ(face.opacity, row.opacity);
        EXPECT_EQ(face.shadowOpacity, row.shadow);
        EXPECT_EQ(face.eyeOpen, row.eyes);
        EXPECT_EQ(face.rate, row.rate);
        // From the morph on the rect is already the place in the header, with nothing in between.
        EXPECT_EQ(face.rect, row.revealed ? QRectF(12, 10, 32, 32) : intro.face);
        EXPECT_EQ(IntroLook::revealed(row.phase), row.revealed);
        EXPECT_EQ(IntroLook::revealProgress(row.phase), row.revealed ? 1 : 0);
        // The pointer inside the face: it shrinks towards the pointer, not the middle.
        EXPECT_DOUBLE_EQ(face.anchor.x(), 6.0 / 84);
        // The anchor is the pointer's place as a share of the starting face, (10 - 4) / 84 and (40
        // - 4) / 84. It stays the same in the later phases, though the rect has moved to the
        // header by then.
        EXPECT_DOUBLE_EQ(face.anchor.y(), 36.0 / 84);
    }
}

TEST(IntroLook, ReducedMotionShowsTheFaceInItsHeaderPlaceAtOnce) {
    const auto face = IntroLook::panelFace(IntroPhase::done, WP::stillIntro());
    EXPECT_EQ(face.rect, QRectF(12, 10, 32, 32));
    EXPECT_EQ(face.opacity, 1);
    EXPECT_EQ(face.scale, 1);
    EXPECT_EQ(face.shadowOpacity, 0);
}

// A share of a zero width or height cannot be worked out, so the anchor falls back to the middle.
TEST(IntroLook, AFaceWithoutSizeGrowsFromItsMiddle) {
    const auto face = IntroLook::panelFace(IntroPhase::idle, {{10, 10}, {10, 10, 0, 0}});
    EXPECT_EQ(face.anchor, QPointF(0.5, 0.5));
}

TEST(IntroLook, TheSpotlightMascotSettlesInTheAvatarSlotAndGivesWayToTheTargetFace) {
    const auto intro = WP::spotlightIntro();
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::eyes, intro, true).rect, intro.face);
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::eyes, intro, true).opacity, 1);
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::morph, intro, true).rect, WP::spotlightAvatar);
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::morph, intro, true).opacity, 1);  // not settled yet
    // With the last argument true the mascot vanishes, but only once the intro is done; with false
    // it stays, and keeps the rate of 30 where the panel's face slows to 12.
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::done, intro, true).opacity, 0);
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::done, intro, false).opacity, 1);
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::done, intro, false).rate, 30);
    EXPECT_EQ(IntroLook::spotlightFace(IntroPhase::glow, intro, false).anchor, QPointF(0.5, 0.5));
}

TEST(IntroLook, ContentWaitsForTheOutlineOnlyDuringTheMorph) {
    struct Row {
        Animation animation;
        double delay;
    };
    const Row morph[] = {{IntroLook::panelContentFade(IntroPhase::morph), 0.14},
                         // counted from the outline drawn grown: 0.16 after the morph on time
                         {IntroLook::barContentFade(IntroPhase::morph), 0.16 - IntroLook::barOutline().duration()},
                         {IntroLook::hubEntrance(IntroPhase::morph), 0.2}};
    // Reads each animation just before and just after its delay: the panel's content shows nothing
    // at 0.13 s and something at 0.19 s.
    for (const auto& row : morph) {
        EXPECT_EQ(row.animation.progress(row.delay - 0.01), 0);
        EXPECT_GT(row.animation.progress(row.delay + 0.05), 0);
    }
    // Outside the morph there is no wait: at 0.05 s, well inside the panel's 0.14 and the hub's
    // 0.2, each of these has begun.
    for (const auto& settled :
         {IntroLook::panelContentFade(IntroPhase::done), IntroLook::barContentFade(IntroPhase::done),
          IntroLook::hubEntrance(IntroPhase::done), IntroLook::panelContentFade(IntroPhase::eyes)})
        EXPECT_GT(settled.progress(0.05), 0);
    EXPECT_NEAR(IntroLook::panelContentFade(IntroPhase::done).duration(), 0.24, 1e-9);
    EXPECT_EQ(IntroLook::hubScale(IntroPhase::eyes), 0.5);
    EXPECT_EQ(IntroLook::hubScale(IntroPhase::morph), 1);
}

}  // namespace quillaro::app
