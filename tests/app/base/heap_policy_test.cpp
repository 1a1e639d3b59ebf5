#include "app/base/heap_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app_support/watched_trims.h"

namespace quillaro::app {
namespace {

using quillaro::testing::trims;

// The app asks for the memory back after a burst of work, and goes on at
// once. Asked again while it trims, what was freed meanwhile goes back in
// one more trim after it.
TEST(HeapPolicy, FreedMemoryGoesBackOnAThreadOfItsOwnAndAgainWhenAskedMeanwhile) {
    trims.hold(true);
    const auto asked = std::chrono::steady_clock::now();
    giveBackFreedMemory();
    const auto returned = std::chrono::steady_clock::now();
    ASSERT_TRUE(trims.started(1));
    EXPECT_LT(returned - asked, std::chrono::seconds(1)) << "the caller waited for the trim";
    giveBackFreedMemory();
    giveBackFreedMemory();
    trims.hold(false);
    ASSERT_TRUE(trims.started(2)) << "memory freed during a trim stayed with the process";
    const std::lock_guard lock(trims.mutex);
    for (const std::thread::id thread : trims.threads) EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace quillaro::app
