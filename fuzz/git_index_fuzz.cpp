// Arbitrary bytes as a repository's index, which the agent may have written:
// reading never crashes, and what it gives stays within the budget it was
// handed, each path within git's own bounds, whatever the input's size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/gating/git_index.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const auto file = fuzzing::writeFuzzFile("index", std::string_view(reinterpret_cast<const char*>(data), size));
    constexpr size_t kBytes = 1 << 20;
    for (size_t hashBytes : {20, 32}) {
        ReadBudget budget(kBytes, 4096);
        auto paths = gitlinkPaths(file, hashBytes, budget);
        if (!paths) continue;
        size_t held = 0;
        for (const std::string& path : *paths) {
            if (path.size() > (1 << 16) || path.find('\0') != std::string::npos) std::abort();
            held += sizeof(std::string) + path.size();
        }
        if (held > kBytes || paths->size() > 4096) std::abort();
    }
    return 0;
}
