#include "core/base/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/serial_queue.h"

namespace quillaro {
namespace {

TEST(ManualClockTest, DelayedWorkRunsWhenTheClockReachesIt) {
    ManualClock clock(100);
    SerialQueue queue("quillaro.test");
    std::vector<int> order;  // touched on the queue only
    auto record = [&](int n) { return [&order, n] { order.push_back(n); }; };
    clock.runAfter(3, queue, record(3));
    clock.runAfter(1, queue, record(1));
    clock.runAfter(1, queue, record(2));
    clock.runAfter(10, queue, record(4));
    queue.sync([] {});
    queue.sync([&] { EXPECT_TRUE(order.empty()); });

    clock.advance(0.5);
    clock.advance(2.5);  // 103: the first three, by their time, ties as given
    queue.sync([&] { EXPECT_EQ(order, (std::vector<int>{1, 2, 3})); });
    clock.set(109.9);
    queue.sync([&] { EXPECT_EQ(order.size(), 3u); });
    clock.runAfter(0, queue, record(5));  // due at once
    clock.set(110);
    queue.sync([&] { EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 4})); });
}

}  // namespace
}  // namespace quillaro
