/*
 * Eight threads send one throttle the same alert 200 times each, all with the same time, so
 * exactly one of the 1600 calls may pass.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/service/alert_throttle.h"

namespace quillaro {
namespace {

TEST(AlertThrottleConcurrencyTest, OneOfManySimultaneousRepeatsPasses) {
    AlertThrottle throttle(2.0);
    const Alert alert{.kind = Alert::Kind::finished, .key = {AgentKind::codex, "s1"}, .title = "Done"};
    std::atomic<int> delivered = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                if (throttle.shouldDeliver(alert, 1'700'000'000.0)) ++delivered;
        });
    // The count is final only after all threads have ended.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(delivered, 1);
}

}  // namespace
}  // namespace quillaro
