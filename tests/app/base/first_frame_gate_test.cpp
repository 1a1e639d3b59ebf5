#include "app/base/first_frame_gate.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTest>
#include <QWidget>

namespace quillaro::app {
namespace {

class CountedPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Swallows a window's exposure, as a window the server never maps.
class NoExposure : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Expose; }
};

TEST(FirstFrameGate, WorkWaitsUntilAWindowJustShownHasDrawnItsFirstFrame) {
    FirstFrameGate& gate = FirstFrameGate::shared();
    bool ranAtOnce = false;
    gate.whenFree([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);

    CountedPaints window;
    window.resize(40, 40);
    window.show();
    gate.expect(window.windowHandle());
    int paintsBefore = -1;
    gate.whenFree([&] { paintsBefore = window.paints; });
    EXPECT_EQ(paintsBefore, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paintsBefore >= 0; }, 5000));
    EXPECT_GE(paintsBefore, 1);

    // On screen already: nothing to wait for.
    gate.expect(window.windowHandle());
    bool ranAgain = false;
    gate.whenFree([&] { ranAgain = true; });
    EXPECT_TRUE(ranAgain);
}

TEST(FirstFrameGate, WorkGoesOnWhenTheWindowNeverDrawsOrHides) {
    FirstFrameGate& gate = FirstFrameGate::shared();
    NoExposure swallow;
    QWidget never;
    never.resize(40, 40);
    never.show();
    gate.expect(never.windowHandle());
    never.windowHandle()->installEventFilter(&swallow);  // runs before the gate's
    bool ran = false;
    gate.whenFree([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));

    QWidget hidden;
    hidden.resize(40, 40);
    hidden.show();
    gate.expect(hidden.windowHandle());
    hidden.hide();
    bool ranAtOnce = false;
    gate.whenFree([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

// A window already on screen repaints once the window just shown has drawn
// (here, never: at the gate's deadline), its repaint held, not lost; one
// never held (the pointer's glow) repaints at once all the same.
TEST(FirstFrameGate, AnotherWindowsRepaintWaitsForTheFirstFrame) {
    FirstFrameGate& gate = FirstFrameGate::shared();
    CountedPaints shown, glow;
    gate.neverHold(&glow);
    for (CountedPaints* window : {&shown, &glow}) {
        window->resize(40, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->paints > 0; }, 5000));
    }
    QTest::qWait(20);  // whatever else their showing drew

    // A window that will not draw: made, never mapped.
    CountedPaints coming;
    coming.resize(40, 40);
    coming.winId();
    gate.expect(coming.windowHandle());
    const int before = shown.paints, glowBefore = glow.paints;
    shown.update();
    glow.update();
    QTest::qWait(FirstFrameGate::kLongestWaitMs / 2);
    EXPECT_EQ(shown.paints, before);
    EXPECT_GT(glow.paints, glowBefore);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.paints > before; }, 5000));
    // Free again, a repaint waits for nothing.
    const int after = shown.paints;
    shown.update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.paints > after; }, FirstFrameGate::kLongestWaitMs / 2));
}

}  // namespace
}  // namespace quillaro::app
