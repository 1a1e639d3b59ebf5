// Arbitrary bytes as a Claude Code chat file, as Codex's newest session file
// and as the limits file: reading usage never crashes, counts no negative
// tokens, and the five-hour peak is never below the five hours' total; a
// second look at unchanged files counts nothing twice.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/records/usage_reader.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static int round = 0;
    const std::string home = "usage" + std::to_string(round++);
    fuzzing::writeFuzzFile(home + "/.claude/projects/p/chat.jsonl", bytes);
    fuzzing::writeFuzzFile(home + "/.codex/sessions/2026/01/01/rollout.jsonl", bytes);
    const auto limits = fuzzing::writeFuzzFile(home + "/claude-limits.json", bytes);
    // Standing still, so that both looks fall in the same ten minutes.
    ManualClock clock(SystemClock::shared().now());
    UsageReader reader(fuzzing::fuzzHome() / home, limits, clock);
    const auto first = reader.snapshot();
    for (const auto& [agent, usage] : first)
        if (usage.tokens5h < 0 || usage.tokens7d < 0 || usage.peak5h < usage.tokens5h) std::abort();
    if (reader.snapshot() != first) std::abort();
    std::filesystem::remove_all(fuzzing::fuzzHome() / home);
    return 0;
}
