// Arbitrary bytes as an Antigravity conversation's step database, read as
// the turn watcher and the question poller read it (the newest step's
// status and error, its index and whether it waits for the user): reading
// never crashes or hangs.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/service/turn_probe.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::writeFuzzFile(".gemini/antigravity/conversations/c1.db", bytes);
    (void)TurnProbe::antigravity("c1", fuzzing::fuzzHome());
    (void)TurnProbe::antigravityNewestStep("c1", fuzzing::fuzzHome());
    return 0;
}
