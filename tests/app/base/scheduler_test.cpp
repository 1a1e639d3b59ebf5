/*
 * Tests delayed tasks on a manual scheduler, whose clock moves only when the test advances it, and
 * on one driven by Qt's event loop. The first allows exact checks of time and order; the second
 * only shows that a task ran and a cancelled one did not.
 */
#include "app/base/scheduler.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

namespace quillaro::app {
namespace {

TEST(Scheduler, ManualTasksRunInOrderOfTheirTime) {
    ManualClock clock(100);
    ManualScheduler scheduler(clock);
    std::vector<std::pair<int, Date>> ran;
    scheduler.after(2, [&] { ran.push_back({2, clock.now()}); });
    scheduler.after(1, [&] { ran.push_back({1, clock.now()}); });
    const auto dropped = scheduler.after(1.5, [&] { ran.push_back({0, clock.now()}); });
    scheduler.after(1, [&] { ran.push_back({3, clock.now()}); });
    scheduler.cancel(dropped);
    scheduler.advance(5);
    // From 100, the two tasks due at 101 run in the order they were added, and each sees its own
    // due time, not the 105 where the advance ends.
    EXPECT_EQ(ran, (std::vector<std::pair<int, Date>>{{1, 101}, {3, 101}, {2, 102}}));
    EXPECT_EQ(clock.now(), 105);

    int ticks = 0;
    {
        RepeatingTask every(scheduler, 20, [&] { ++ticks; });
        scheduler.advance(60);
        EXPECT_EQ(ticks, 3);
    }
    scheduler.advance(60);
    EXPECT_EQ(ticks, 3);
}

TEST(Scheduler, QtTimersRunOnTheGuiThreadUnlessCancelled) {
    QtScheduler scheduler;
    bool ran = false, cancelled = false;
    scheduler.cancel(scheduler.after(0.01, [&] { cancelled = true; }));
    scheduler.after(0.02, [&] { ran = true; });
    // By the time the later task runs, the cancelled one would have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    EXPECT_FALSE(cancelled);
}

}  // namespace
}  // namespace quillaro::app
