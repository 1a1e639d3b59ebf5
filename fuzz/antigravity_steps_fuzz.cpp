// Arbitrary bytes as an Antigravity step file: reading never crashes, every
// step read lies past the mark asked with, and a reader that follows the
// file gives, for a mark, the same steps as a reading from scratch.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/records/antigravity_steps.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzing::writeFuzzFile("steps.jsonl", bytes).string();
    const auto all = AntigravityTranscript::steps(path, std::nullopt);
    for (const AntigravityStep& step : all)
        if (step.index < 0) std::abort();
    AntigravityStepReader reader;
    if (reader.steps(path, std::nullopt).size() != all.size()) std::abort();
    if (all.empty()) return 0;
    const int64_t mark = all.front().index;
    const auto after = AntigravityTranscript::steps(path, mark);
    for (const AntigravityStep& step : after)
        if (step.index <= mark) std::abort();
    if (reader.steps(path, mark).size() != after.size()) std::abort();
    return 0;
}
