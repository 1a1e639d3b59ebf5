// The allocator's trim as this test program calls it, watched: the thread
// of each call, each held while the test holds trims, then done for real.
// It replaces malloc_trim for the whole program: one source file of a
// program includes it.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quillaro::testing {

struct WatchedTrims {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;
    bool held = false;

    // Whether `count` trims have started within a few seconds.
    bool started(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return threads.size() >= count; });
    }
    size_t count() {
        const std::lock_guard lock(mutex);
        return threads.size();
    }
    void hold(bool on) {
        const std::lock_guard lock(mutex);
        held = on;
        changed.notify_all();
    }
};

inline WatchedTrims trims;

}  // namespace quillaro::testing

extern "C" int malloc_trim(size_t pad) {
    using quillaro::testing::trims;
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
