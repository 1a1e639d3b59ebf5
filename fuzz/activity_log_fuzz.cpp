// Arbitrary bytes as activity.jsonl, which survives between runs: loading
// never crashes, keeps at most the log's capacity, and what it keeps is
// written so that it loads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/model/activity_log.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    constexpr size_t kCapacity = 50;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = fuzzing::writeFuzzFile("activity/activity.jsonl", bytes);
    std::vector<ActivityRecord> kept;
    {
        ActivityLog log(file, kCapacity, 0);
        kept = log.recent(kCapacity + 1);
        if (kept.size() > kCapacity) std::abort();
        log.flush();
    }
    ActivityLog again(file, kCapacity, 0);
    if (again.recent(kCapacity + 1).size() != kept.size()) std::abort();
    return 0;
}
