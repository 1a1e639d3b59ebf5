#include "app/base/heap_policy.h"

#include <malloc.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillaro::app {

namespace {
constexpr int kFixedThreshold = 128 * 1024;  // the allocator's own starting value
constexpr int kFreeAtTop = 1 << 20;

// Handing back what lies free in a fragmented heap takes the allocator tens
// of milliseconds: the caller must not wait for it, so one thread of its
// own does it. The allocator locks one arena at a time as it trims, and an
// allocation from that arena waits meanwhile, the GUI thread's too: callers
// ask once the app is still. Asked again while it trims, it trims once more
// after, for what was freed since. Never ended: at exit it stops with the
// process, wherever its trim is.
class Trimmer {
public:
    Trimmer() { std::thread([this] { run(); }).detach(); }

    void ask() {
        {
            const std::lock_guard lock(mutex_);
            asked_ = true;
        }
        wake_.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return asked_; });
            asked_ = false;
            lock.unlock();
            malloc_trim(0);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
};
}  // namespace

void returnFreedMemoryPromptly() {
    // The history (hundreds of chats) is read in bursts on several threads:
    // with an arena per thread, each keeps the peak of its last burst. Two
    // arenas are enough for our few busy threads.
    mallopt(M_ARENA_MAX, 2);
    // Left to itself the allocator raises both thresholds after every large
    // free, so a refreshed chat list is never handed back. Fixed, a large
    // block is mapped on its own and the top of the heap is trimmed once
    // that much lies free.
    mallopt(M_MMAP_THRESHOLD, kFixedThreshold);
    mallopt(M_TRIM_THRESHOLD, kFixedThreshold);
}

void giveBackFreedMemory() {
    // Left to the process's end, unlike a static one, which would go with
    // its thread still waiting on it.
    static Trimmer* const trimmer = new Trimmer;
    trimmer->ask();
}

void keepLittleFreeAtTop() { mallopt(M_TRIM_THRESHOLD, kFreeAtTop); }

}  // namespace quillaro::app
