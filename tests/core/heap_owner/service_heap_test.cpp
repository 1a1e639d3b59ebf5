// The service leaves the allocator's thresholds to the program that owns
// the heap. This program counts every call of mallopt made in it (the call
// still reaches the C library), so it holds no other test.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/base/clock.h"
#include "core/base/heap_room.h"
#include "core/model/quillaro_paths.h"
#include "core/service/quillaro_service.h"
#include "support/temp_dir.h"

namespace {

std::atomic<int> thresholdsSet{0};

}  // namespace

extern "C" int mallopt(int parameter, int value) {
    ++thresholdsSet;
    using Real = int (*)(int, int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mallopt"));
    return real ? real(parameter, value) : 0;
}

namespace quillaro {
namespace {

TEST(ServiceHeapTest, StartingOverALongHistoryLeavesTheHeapsThresholdsToTheProgram) {
    testing::TempDir home;
    const QuillaroPaths paths(home.path());
    // Large enough for a room: twice the file passes HeapRoom::smallest.
    testing::writeTextFile(paths.sessionsFile(), "[" + std::string(HeapRoom::smallest, ' ') + "]");
    ASSERT_GE(QuillaroService::startBurstBytes(paths), HeapRoom::smallest);
    ManualClock clock(1'700'000'000);
    {
        QuillaroService service(paths, clock);
        ASSERT_TRUE(service.start());
        service.stop();
    }
    EXPECT_EQ(thresholdsSet.load(), 0);
    // The count itself works: a program's own room sets them.
    { HeapRoom room(HeapRoom::smallest); }
    EXPECT_GT(thresholdsSet.load(), 0);
}

}  // namespace
}  // namespace quillaro
