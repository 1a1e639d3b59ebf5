// Arbitrary bytes as the agents' files that are tailed, or followed from
// one look to the next: Antigravity's steps, Claude Code's usage and Codex's
// rate limits, the transcripts the turn probes read and Cursor's logs. The
// first byte says where the file stands at a first look; the rest of it has
// arrived by a second. Nothing crashes, a reader never gives a step it was
// told to pass, and the usage figures stay whole and in order.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/records/antigravity_steps.h"
#include "core/records/usage_reader.h"
#include "core/service/cursor_log_watcher.h"
#include "core/service/turn_probe.h"
#include "fuzz_home.h"

namespace {

using namespace quillaro;

void checkUsage(UsageReader& reader) {
    for (const auto& [agent, usage] : reader.snapshot())
        if (usage.tokens5h < 0 || usage.tokens7d < usage.tokens5h || usage.peak5h < usage.tokens5h) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view first = bytes.substr(0, bytes.size() * data[0] / 255);
    const std::string_view rest = bytes.substr(first.size());
    const auto& home = fuzzing::fuzzHome();
    const char* steps = "steps.jsonl";
    const char* claude = ".claude/projects/p/chat.jsonl";
    const char* codex = ".codex/sessions/2026/01/01/rollout.jsonl";
    const char* log = ".config/Cursor/logs/20260101T100000/window1/renderer.log";

    AntigravityStepReader stepReader;
    ManualClock clock(1'767'225'600);
    UsageReader usage(home, std::nullopt, clock);
    CursorLogWatcher watcher(home);
    std::optional<int64_t> mark;
    for (std::string_view part : {first, rest}) {
        const bool append = part.data() != first.data();
        for (const char* name : {steps, claude, codex, log}) fuzzing::writeFuzzFile(name, part, append);
        const std::optional<int64_t> after = mark;
        for (const AntigravityStep& step : stepReader.steps((home / steps).string(), after)) {
            if (after ? step.index <= *after : step.index < 0) std::abort();
            mark = std::max(mark.value_or(0), step.index);
        }
        checkUsage(usage);
        (void)watcher.waitingChats();
    }
    for (const AntigravityStep& step : AntigravityTranscript::steps((home / steps).string(), std::nullopt))
        if (step.index < 0) std::abort();
    for (AgentKind agent : kAllAgents) {
        (void)TurnProbe::state(agent, home / claude);
        if (auto lines = TurnProbe::userMessages(agent, home / steps))
            (void)TurnProbe::hasNewMessage(*lines, lines->size() / 2, {std::string(first.substr(0, 8))});
    }
    if (auto question = TurnProbe::cursorPendingQuestion(home / steps); question && question->lines < 1) std::abort();
    return 0;
}
