// Arbitrary bytes as the two Cursor files the question poller reads: a
// chat's transcript, for the question left open at its end, and a renderer
// log, for the composers waiting for approval. Reading never crashes, a
// question read has text, and every waiting composer's id is in the log.
// The log is read twice, the second time with more added to it, as the
// watcher follows a growing log.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/text.h"
#include "core/service/cursor_log_watcher.h"
#include "core/service/turn_probe.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto transcript = fuzzing::writeFuzzFile("transcript.jsonl", bytes);
    if (auto question = TurnProbe::cursorPendingQuestion(transcript); question && question->lines < 1) std::abort();

    const std::string_view half = bytes.substr(0, size / 2);
    fuzzing::writeFuzzFile(".config/Cursor/logs/20260101T000000/window1/renderer.log", half);
    CursorLogWatcher watcher(fuzzing::fuzzHome());
    // Bad bytes reach the ids as U+FFFD, as they do in the log repaired.
    auto check = [&](const std::set<std::string>& waiting, std::string_view log) {
        const std::string repaired = repairUTF8(log);
        for (const std::string& id : waiting)
            if (repaired.find(id) == std::string::npos) std::abort();
    };
    check(watcher.waitingChats(), half);
    fuzzing::writeFuzzFile(".config/Cursor/logs/20260101T000000/window1/renderer.log", bytes.substr(half.size()), true);
    check(watcher.waitingChats(), bytes);
    return 0;
}
