// Arbitrary bytes as a repository's configuration file, which the agent
// itself may have written: reading never crashes, and a text git would
// accept always gives settings whose names are lower-case.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/gating/git_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    ReadBudget budget(1 << 20, 4096);
    auto entries = parseGitConfig(std::string_view(reinterpret_cast<const char*>(data), size), budget);
    if (!entries) return 0;
    for (const GitConfigEntry& entry : *entries) {
        (void)isHarmless(entry);
        (void)isInclude(entry);
        for (char c : entry.section + entry.name)
            if (c >= 'A' && c <= 'Z') std::abort();
    }
    return 0;
}
