#include "app/base/heap_policy.h"

#include <malloc.h>

namespace quillaro::app {

namespace {
constexpr int kFixedThreshold = 128 * 1024;  // the allocator's own starting value
constexpr int kFreeAtTop = 1 << 20;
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

void giveBackFreedMemory() { malloc_trim(0); }

void keepLittleFreeAtTop() { mallopt(M_TRIM_THRESHOLD, kFreeAtTop); }

}  // namespace quillaro::app
