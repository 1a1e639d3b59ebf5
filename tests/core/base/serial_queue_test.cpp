/*
 * Checks the order in which a queue runs immediate and delayed tasks, and what cancelling and
 * stopping do to tasks still waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/base/serial_queue.h"

namespace quillaro {
namespace {

TEST(SerialQueueTest, RunsInDueOrderThenSubmissionOrder) {
    SerialQueue queue("quillaro.test");
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int n) { return [&, n] { std::lock_guard lock(mutex); order.push_back(n); }; };
    // Submitted first but due later, so it runs after 1 and 2.
    queue.asyncAfter(0.05, record(3));
    queue.async(record(1));
    queue.async(record(2));
    queue.asyncAfter(0.10, record(4));
    queue.sync([] {});
    queue.sync([] {});
    // Due after the 0.10 task, so it runs behind it.
    queue.syncAfter(0.11, [] {});  // returns once the delayed tasks ran
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(SerialQueueTest, CancelledTasksDoNotRunAndStopReleasesWaiters) {
    SerialQueue queue("quillaro.test");
    std::atomic<int> runs = 0;
    auto id = queue.asyncAfter(60, [&] { ++runs; });
    EXPECT_TRUE(queue.cancel(id));
    // The id was already cancelled, so nothing is left to remove.
    EXPECT_FALSE(queue.cancel(id));
    queue.asyncAfter(60, [&] { ++runs; });
    queue.stop();
    EXPECT_EQ(runs, 0);
    queue.sync([&] { ++runs; });  // a stopped queue runs nothing and does not block
    // Id 0 means the task was not taken.
    EXPECT_EQ(queue.async([&] { ++runs; }), 0u);
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace quillaro
