// HeapRoom: room at the top of the heap for a burst of small allocations
// that stay (the saved chats read and restored on start: tens of megabytes
// in some hundred thousand texts), in memory the kernel may back with huge
// pages. On a virtual machine a page fault every 4 KiB costs several times
// the reading and parsing themselves; a huge page takes one fault per 2 MiB.
//
// The room only reserves addresses: what is never handed out is never made
// resident. Only allocations of the main heap (those of the thread that
// runs main) land in it. While a room lasts the heap keeps its free top
// instead of giving it back, so that what a burst frees is used again in
// the room; once it goes, the heap trims again. From the first room on the
// heap's thresholds stay fixed (see heap_room.cpp). Those thresholds are the
// whole process's: only a program's main makes a room, never the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace quillaro {

class HeapRoom {
public:
    // Below this no room is made: the faults it would save cost little.
    static constexpr size_t smallest = size_t(8) << 20;

    explicit HeapRoom(size_t bytes);
    ~HeapRoom();
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

    // Whether the room was made (where huge pages are off it is made all the same).
    bool made() const { return made_; }

private:
    bool made_ = false;
    std::pair<uintptr_t, size_t> hinted_{};  // the range given to huge pages
};

}  // namespace quillaro
