/*
 * Counts real ticks on a serial queue to check which queue they run on, when the first comes, and
 * that none follow a cancel or the timer's destruction. The counters are atomic because the queue
 * changes them while the test's thread reads them.
 */
#include "core/service/repeating_timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/eventually.h"

namespace quillaro {
namespace {

using testing::eventually;

TEST(RepeatingTimer, TicksRepeatedlyOnItsQueueUntilCancelled) {
    SerialQueue queue("qv.test.timer");
    std::atomic<int> ticks{0};
    std::atomic<bool> onQueue{true};
    RepeatingTimer timer(queue, 0.01, [&] {
        if (!queue.isCurrent()) onQueue = false;
        ++ticks;
    });
    ASSERT_TRUE(eventually([&] { return ticks >= 3; }));
    timer.cancel();
    queue.sync([] {});  // a tick that had begun is over
    int afterCancel = ticks;
    queue.syncAfter(0.05, [] {});  // past five more ticks' due times
    EXPECT_EQ(ticks, afterCancel);
    EXPECT_TRUE(onQueue);
}

TEST(RepeatingTimer, FirstTickComesOneIntervalLater) {
    SerialQueue queue("qv.test.timer");
    std::atomic<int> ticks{0};
    // With an hour's interval, a tick seen now could only be one queued at construction.
    RepeatingTimer timer(queue, 3600, [&] { ++ticks; });
    queue.sync([] {});
    EXPECT_EQ(ticks, 0);
}

TEST(RepeatingTimer, DestroyingTheTimerStopsItsTicks) {
    SerialQueue queue("qv.test.timer");
    std::atomic<int> ticks{0};
    {
        RepeatingTimer timer(queue, 0.005, [&] { ++ticks; });
        ASSERT_TRUE(eventually([&] { return ticks >= 1; }));
    }
    // The destructor may return during a tick, so the count is read after it.
    queue.sync([] {});
    int after = ticks;
    queue.syncAfter(0.03, [] {});
    EXPECT_EQ(ticks, after);
}

}  // namespace
}  // namespace quillaro
