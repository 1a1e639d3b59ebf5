/*
 * Tests the animator that gives a widget its frames, and the press effect that is drawn with it.
 * Two kinds of time are at work: a manual clock decides how far a move has come, while frames
 * arrive in real time through Qt's event loop. A test therefore advances the clock first and then
 * waits for the loop where it needs frames. The press effect's values are read straight from the
 * clock's time, so its tests wait for nothing.
 */
#include "app/kit/animator.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QWidget>

#include "app/kit/press_effect.h"
#include "app_support/golden.h"

namespace quillaro::app {

namespace {

using quillaro::ManualClock;

TEST(Animator, RunsFramesOnlyWhileSomethingMovesAndTheViewIsShown) {
    ManualClock clock(100);
    QWidget window;
    QWidget* view = new QWidget(&window);
    Animator animator(view, &clock);
    AnimatedValue x;

    // The move begins while the view is hidden and has to be kept, since show() alone must start
    // the timer below.
    animator.animate(x, 1, Motion::snappy);
    EXPECT_FALSE(animator.running()) << "a view never shown runs no timer";

    window.show();
    EXPECT_TRUE(animator.running());
    window.hide();
    EXPECT_FALSE(animator.running()) << "hiding the window stops its views' timers";
    window.show();
    EXPECT_TRUE(animator.running());

    int frames = 0;
    QObject::connect(&animator, &Animator::frame, [&] { ++frames; });
    // The jump skips the whole move, so the next tick finds it over and no frame in between is
    // due.
    clock.advance(1);  // the spring has settled: one last frame, then stop
    EXPECT_TRUE(QTest::qWaitFor([&] { return !animator.running(); }, 2000));
    EXPECT_EQ(frames, 1);

    animator.setSteady(true);
    EXPECT_TRUE(animator.running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 3; }, 2000)) << "steady frames go on without a move";
    // This time only the view is hidden and its window stays up; steady frames must stop for that
    // too.
    view->hide();
    EXPECT_FALSE(animator.running());
}

// Counts the window's repaints: each is one frame of it.
class FrameCount : public QObject {
public:
    int frames = 0;

protected:
    // Returning false lets the event go on to the window, which still repaints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) ++frames;
        return false;
    }
};

TEST(Animator, ViewsOfOneWindowWithSteadyFramesOfOneRateRepaintItAsOneFrame) {
    ManualClock clock(100);
    QWidget window;
    window.resize(80, 40);
    auto* left = new QWidget(&window);
    auto* right = new QWidget(&window);
    right->move(40, 0);
    Animator leftFrames(left, &clock), rightFrames(right, &clock);
    leftFrames.setSteadyInterval(29);
    rightFrames.setSteadyInterval(29);
    window.show();
    // Counting begins after the window is exposed, to keep the paints of its opening out of the
    // count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FrameCount count;
    window.installEventFilter(&count);
    // The second begins well between two frames of the first.
    leftFrames.setSteady(true);
    // 11 ms falls inside the 29 ms interval, so a timer that kept its own phase would repaint the
    // window apart from the first one's frames.
    QTest::qWait(11);
    rightFrames.setSteady(true);
    // Ten shared frames need about ten repaints; the limit of 13 leaves room for a few from the
    // left view before the right one is told.
    int rightTold = 0;
    QObject::connect(&rightFrames, &Animator::frame, [&] { ++rightTold; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return rightTold >= 10; }, 5000));
    // Frames of its own each would be about twenty.
    EXPECT_LE(count.frames, 13);
}

// A 40×20 block of opaque grey 0.5 filling the widget, drawn with the effect.
class PressedBlock : public QWidget {
public:
    PressedBlock(double scale, const quillaro::Clock* clock) : animator(this, clock), effect(scale) {
        resize(40, 20);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The block is drawn at full size and plain grey; scale and darkening come from the
        // effect, at the time of the animator's clock.
        effect.paint(p, rect(), animator.now(), [](QPainter& q) { q.fillRect(QRectF(0, 0, 40, 20), QColor(128, 128, 128)); });
    }
    Animator animator;
    PressEffect effect;
};

TEST(PressEffect, ShrinksAboutTheCentreAndDarkensWithoutResizing) {
    ManualClock clock(0);
    PressedBlock block(0.9, &clock);
    block.effect.setPressed(true, block.animator);
    clock.advance(0.08);  // pressing takes 0.08 s
    EXPECT_DOUBLE_EQ(block.effect.scaleAt(clock.now()), 0.9);
    EXPECT_DOUBLE_EQ(block.effect.brightnessAt(clock.now()), -0.06);
    EXPECT_EQ(block.size(), QSize(40, 20));

    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = renderAt(block, ratio);
        // 0.9 of 40×20 about the centre leaves a 2-wide and 1-high clear border.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // The border is 40 · 0.1 / 2 = 2 wide, so this is its second column at ratio 1 and, as
        // pixel 3, the last of its four at ratio 2.
        EXPECT_EQ(qAlpha(image.pixel(int(1.5 * ratio), 10 * ratio)), 0);
        const QRgb middle = image.pixel(20 * ratio, 10 * ratio);
        EXPECT_EQ(qAlpha(middle), 255);
        // 0.06 · 255 = 15.3, which takes 15 off the grey.
        EXPECT_EQ(qRed(middle), 128 - 15) << "brightness −0.06 of 255";
    }

    block.effect.setPressed(false, block.animator);
    clock.advance(0.1);  // releasing eases out over 0.2 s: 68 % of the way back at half time
    EXPECT_NEAR(block.effect.scaleAt(clock.now()), 0.9 + 0.1 * 0.684643, 1e-5);
    clock.advance(0.1);
    // Exact equality holds because a finished move gives its target itself, not a value close to
    // it.
    EXPECT_EQ(block.effect.scaleAt(clock.now()), 1);
    EXPECT_EQ(block.effect.brightnessAt(clock.now()), 0);
}

TEST(PressEffect, AScaleOfOneOnlyDarkens) {
    ManualClock clock(0);
    PressedBlock block(1, &clock);
    block.effect.setPressed(true, block.animator);
    clock.advance(1);
    const QImage image = renderAt(block, 1);
    // Opposite corners are opaque and 128 − 15 = 113, so the block still fills the widget to its
    // edges.
    EXPECT_EQ(image.pixel(0, 0), qRgba(113, 113, 113, 255));
    EXPECT_EQ(image.pixel(39, 19), qRgba(113, 113, 113, 255));
}

}  // namespace

}  // namespace quillaro::app
