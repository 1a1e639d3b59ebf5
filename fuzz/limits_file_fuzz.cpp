// Arbitrary bytes as the limits file (and, parsed, as a status line payload
// to record): reading never crashes, a window read has not reset yet, a
// window gone at one time stays gone later, and what is recorded reads
// back with the same used share.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/records/status_line_recorder.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    using Window = StatusLineRecorder::Window;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = fuzzing::writeFuzzFile("claude-limits.json", bytes);
    constexpr Date kNow = 1'800'000'000;

    auto now = StatusLineRecorder::read(file, kNow);
    auto later = StatusLineRecorder::read(file, kNow + 7200);
    auto valid = [](const std::optional<Window>& window) { return !window || !window->resetsIn || *window->resetsIn >= 0; };
    if (now && (!valid(now->fiveHour) || !valid(now->sevenDay))) std::abort();
    if (later && ((!now || !now->fiveHour) && later->fiveHour)) std::abort();
    if (later && ((!now || !now->sevenDay) && later->sevenDay)) std::abort();

    auto payload = JSONValue::parseData(bytes);
    if (!payload.ok()) return 0;
    const auto recorded = fuzzing::fuzzHome() / "recorded/claude-limits.json";
    std::filesystem::remove(recorded);
    StatusLineRecorder::record(*payload, recorded, kNow);
    const JSONValue* fiveHour = payload->get("rate_limits") ? payload->get("rate_limits")->get("five_hour") : nullptr;
    const JSONValue* used = fiveHour ? fiveHour->get("used_percentage") : nullptr;
    if (!used || !used->doubleValue() || fiveHour->get("resets_at") || fiveHour->get("utilization")) return 0;
    auto back = StatusLineRecorder::read(recorded, kNow);
    if (!back || !back->fiveHour || back->fiveHour->percent != *used->doubleValue()) std::abort();
    return 0;
}
