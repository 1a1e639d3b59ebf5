/*
 * Checks when a gate reports moving and paused as real Qt windows are moved. Each test but the
 * last builds its own gate with a name-based filter and a short settle time, then counts the
 * gate's signals with a spy. Moves go through the event loop, so a running QApplication is needed.
 * The last test covers the window classes the shared gate accepts.
 */
#include "app/look/motion_gate.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

#include "app/platform/fake/fake_window_system.h"
#include "app/windows/cursor_panel.h"

namespace quillaro::app {

namespace {

// A shown top-level window; its moves reach the gate as a window system's would.
std::unique_ptr<QWidget> shownWindow(const QString& name) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(name);
    window->resize(100, 80);
    window->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

MotionGate::WindowFilter watchesPanels() {
    return [](const QWidget& w) { return w.objectName() == QLatin1String("panel"); };
}

// Moves relative to the current position, so a non-zero dx is a real change, and runs the event
// loop so the caller can check the gate straight after.
void moveBy(QWidget& window, int dx) {
    window.move(window.pos() + QPoint(dx, 0));
    QCoreApplication::processEvents();
}

TEST(MotionGate, OneDragWithShortPausesIsOnePeriodOfMoving) {
    constexpr int settleMs = 1000;
    // Shown before the gate and spy exist, so moves made while showing it add nothing to the
    // counts.
    auto panel = shownWindow(QStringLiteral("panel"));
    MotionGate gate(watchesPanels(), settleMs);
    QSignalSpy changes(&gate, &MotionGate::movingChanged);

    moveBy(*panel, 10);
    ASSERT_TRUE(gate.moving());
    ASSERT_TRUE(gate.paused());
    moveBy(*panel, 10);
    // 300 ms, well inside the 1000 ms settle time, so the pause must not end the period.
    QTest::qWait(settleMs * 3 / 10);
    QElapsedTimer sinceLastMove;
    moveBy(*panel, 10);
    // Started once the move has been handled, so it may read slightly under settleMs at the reset;
    // hence the 5 ms allowance.
    sinceLastMove.start();
    EXPECT_TRUE(gate.moving());

    QTRY_VERIFY_WITH_TIMEOUT(!gate.moving(), 5000);
    // The reset counts from the last move, not the first.
    EXPECT_GE(sinceLastMove.elapsed(), settleMs - 5);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(MotionGate, MovesOfOtherWindowsAreIgnored) {
    MotionGate gate(watchesPanels(), 50);
    QSignalSpy changes(&gate, &MotionGate::movingChanged);
    auto gallery = shownWindow(QStringLiteral("gallery"));
    QWidget inner(gallery.get());  // a child widget's move is not a window's
    inner.show();
    moveBy(*gallery, 10);
    inner.move(5, 5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gate.moving());
    EXPECT_EQ(changes.count(), 0);
}

TEST(MotionGate, ReduceMotionPausesAndIsAnnouncedOncePerChange) {
    MotionGate gate(watchesPanels(), 50);
    QSignalSpy changes(&gate, &MotionGate::reduceMotionChanged);
    gate.setReduceMotion(true);
    // The repeated true must stay silent: three calls, two signals.
    gate.setReduceMotion(true);
    EXPECT_TRUE(gate.paused());
    EXPECT_FALSE(gate.moving());
    gate.setReduceMotion(false);
    EXPECT_FALSE(gate.paused());
    EXPECT_EQ(changes.count(), 2);
}

TEST(MotionGate, SharedGateWatchesOnlyTheFloatingWindowClasses) {
    QWidget plain;
    EXPECT_FALSE(MotionGate::isFloatingWindow(plain));
    FakeWindowSystem windows;
    CursorPanel panel(windows, QStringLiteral("panel"));
    EXPECT_TRUE(MotionGate::isFloatingWindow(panel));
    EXPECT_FALSE(MotionGate::shared().moving());
    EXPECT_EQ(&MotionGate::shared(), &MotionGate::shared());
}

}  // namespace

}  // namespace quillaro::app
