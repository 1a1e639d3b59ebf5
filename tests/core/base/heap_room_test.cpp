#include "core/base/heap_room.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quillaro {
namespace {

constexpr size_t kMiB = size_t(1) << 20;

// Whether this system gives huge pages to memory that asks for them, and
// only to that (so that asking shows).
bool hugePagesOnRequest() {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(enabled, line) && line.find("[madvise]") != std::string::npos;
}

// The resident KiB as the page tables hold them now (the kernel's running
// count in /proc/self/status may lag).
long residentKiB() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.starts_with("Rss:")) return std::stol(line.substr(4));
    return -1;
}

// The mappings of this process that may take huge pages, from /proc/self/smaps.
std::vector<std::pair<uintptr_t, uintptr_t>> hugePageMappings() {
    std::vector<std::pair<uintptr_t, uintptr_t>> mappings;
    std::ifstream smaps("/proc/self/smaps");
    uintptr_t begin = 0, end = 0;
    for (std::string line; std::getline(smaps, line);) {
        char dash = 0;
        uintptr_t first = 0, last = 0;
        if (std::istringstream(line) >> std::hex >> first >> dash >> last && dash == '-') begin = first, end = last;
        else if (line.starts_with("THPeligible:") && line.find('1') != std::string::npos) mappings.emplace_back(begin, end);
    }
    return mappings;
}

// The texts of a burst: 20 MiB in pieces larger than the heap keeps aside
// for reuse, so that freeing them newest first gives the heap's top back whole.
std::vector<std::string> burst() {
    std::vector<std::string> texts;
    texts.reserve(20 * kMiB / 4000 + 1);
    for (size_t made = 0; made < 20 * kMiB; made += 4000) texts.emplace_back(4000, 'x');
    return texts;
}

TEST(HeapRoomTest, ABurstLandsInMemoryForHugePagesThatTheRoomAloneDoesNotMakeResident) {
    if (!hugePagesOnRequest()) GTEST_SKIP() << "huge pages are not given on request here";
    const long before = residentKiB();
    HeapRoom room(64 * kMiB);
    ASSERT_TRUE(room.made());
    EXPECT_LT(residentKiB() - before, 4 * 1024);
    auto texts = burst();
    const auto mappings = hugePageMappings();
    size_t inRoom = 0;
    for (const auto& text : texts)
        for (const auto& [begin, end] : mappings) inRoom += begin <= uintptr_t(text.data()) && uintptr_t(text.data()) < end;
    EXPECT_GT(inRoom, texts.size() * 9 / 10);
}

// A free of this size is when the heap looks at its top (volatile: the
// compiler would leave out a block that is only made and freed).
void freeLarge(size_t size = 100 * 1024) {
    void* volatile block = std::malloc(size);
    std::free(block);
}

// keepcost: what the heap holds free at its top, which a trim gives back.
TEST(HeapRoomTest, TheHeapKeepsItsFreeTopWhileTheRoomLastsAndGivesItBackAfter) {
    auto room = std::make_unique<HeapRoom>(64 * kMiB);
    ASSERT_TRUE(room->made());
    freeLarge();
    EXPECT_GT(mallinfo2().keepcost, 60 * kMiB);
    room.reset();
    freeLarge();
    EXPECT_LT(mallinfo2().keepcost, 9 * kMiB);
}

// hblks: blocks mapped apart. A block of a few MiB freed and taken again
// (a window's picture) comes from the heap afterwards, as it would where the
// heap's thresholds had slid, not from a mapping faulted in afresh.
TEST(HeapRoomTest, AfterARoomABlockOfAFewMiBIsTakenAgainFromTheHeap) {
    { HeapRoom room(16 * kMiB); }
    constexpr size_t kLarge = 3 * kMiB;
    freeLarge(kLarge);
    void* volatile again = std::malloc(kLarge);
    EXPECT_EQ(mallinfo2().hblks, 0u);
    std::free(again);
}

// Once the room goes, what the burst left in it is held in ordinary pages:
// no mapping may take huge pages any more, so what the heap frees there
// can be given back and stays given back.
TEST(HeapRoomTest, OnceTheRoomGoesNoHugePagesAreAskedFor) {
    if (!hugePagesOnRequest()) GTEST_SKIP() << "huge pages are not given on request here";
    const auto before = hugePageMappings();
    auto room = std::make_unique<HeapRoom>(16 * kMiB);
    ASSERT_TRUE(room->made());
    EXPECT_GT(hugePageMappings().size(), before.size());
    room.reset();
    EXPECT_EQ(hugePageMappings().size(), before.size());
}

TEST(HeapRoomTest, IsNotMadeForLittle) { EXPECT_FALSE(HeapRoom(HeapRoom::smallest - 1).made()); }

}  // namespace
}  // namespace quillaro
