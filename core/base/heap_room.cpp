#include "core/base/heap_room.h"

#include <malloc.h>
#include <sys/mman.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace quillaro {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Setting a threshold stops the heap from sliding both as it goes (it
// raises them as large blocks are freed, up to 32 MiB); where a room was
// made they stay where a program that has freed one block of a few MiB
// (one picture of a window) would have them: such blocks are taken from
// the heap again, not mapped and faulted in afresh each time, and at most
// twice that is kept free at the heap's top.
constexpr int kMapApartFrom = 4 << 20;
constexpr int kKeepFreeAtTop = 2 * kMapApartFrom;

}  // namespace

HeapRoom::HeapRoom(size_t bytes) {
    if (bytes < smallest || bytes > size_t(INT_MAX) - 2 * kHugePage) return;
    // The room is one block taken from the heap's top and freed at once: it
    // must come from the top rather than a mapping of its own, and its
    // freeing must not give the top back.
    if (!::mallopt(M_TRIM_THRESHOLD, int(bytes + 2 * kHugePage))) return;
    if (!::mallopt(M_MMAP_THRESHOLD, int(bytes + kHugePage))) {
        ::mallopt(M_TRIM_THRESHOLD, kKeepFreeAtTop);
        return;
    }
    void* block = std::malloc(bytes);
    ::mallopt(M_MMAP_THRESHOLD, kMapApartFrom);
    if (block) {
        // A hint only: where huge pages are off, ordinary ones serve.
        const uintptr_t begin = (uintptr_t(block) + kHugePage - 1) / kHugePage * kHugePage;
        const uintptr_t end = (uintptr_t(block) + bytes) / kHugePage * kHugePage;
        if (end > begin && ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0)
            hinted_ = {begin, end - begin};
        std::free(block);
    }
    made_ = block != nullptr;
    if (!made_) ::mallopt(M_TRIM_THRESHOLD, kKeepFreeAtTop);
}

HeapRoom::~HeapRoom() {
    // What the burst left there is held in ordinary pages from now on: a huge
    // page stays whole while any of it is in use, and the kernel would
    // gather one again around a single page left, whatever the heap freed.
    if (hinted_.second) (void)::madvise(reinterpret_cast<void*>(hinted_.first), hinted_.second, MADV_NOHUGEPAGE);
    if (made_) ::mallopt(M_TRIM_THRESHOLD, kKeepFreeAtTop);
}

}  // namespace quillaro
