#include "app/base/heap_policy.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quillaro::app {
namespace {

// The allocator's trim as this program calls it, watched: the thread of each
// call, each held until the test lets trims go, then done for real.
struct Trims {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;
    bool held = false;

    // Whether `count` trims have started within a few seconds.
    bool started(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return threads.size() >= count; });
    }
    void hold(bool on) {
        const std::lock_guard lock(mutex);
        held = on;
        changed.notify_all();
    }
};

Trims trims;

}  // namespace
}  // namespace quillaro::app

extern "C" int malloc_trim(size_t pad) {
    using quillaro::app::trims;
    static const auto real = reinterpret_cast<int (*)(size_t)>(dlsym(RTLD_NEXT, "malloc_trim"));
    {
        std::unique_lock lock(trims.mutex);
        trims.threads.push_back(std::this_thread::get_id());
        trims.changed.notify_all();
        // Not for ever: a trim on the caller's own thread would hold the test.
        trims.changed.wait_for(lock, std::chrono::seconds(2), [] { return !trims.held; });
    }
    return real(pad);
}

namespace quillaro::app {
namespace {

// A window hiding asks for the memory back; a key or an alert right then
// must not wait behind the trim. Asked again while it trims, what was freed
// meanwhile goes back in one more trim after it.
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
