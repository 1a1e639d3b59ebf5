// Arbitrary bytes as an agent's transcript, through every reader that builds
// a chat's history from one (Claude Code's, Cursor's, Codex's and the
// generic one): reading never crashes and every text it gives is UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/text.h"
#include "core/records/codex_reader.h"
#include "core/records/conversation_jsonl_reader.h"
#include "core/records/generic_reader.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const auto path = fuzzing::writeFuzzFile("transcript.jsonl", std::string_view(reinterpret_cast<const char*>(data), size));
    const ConversationJSONLReader claude(AgentKind::claude), cursor(AgentKind::cursor);
    const CodexReader codex;
    const GenericReader generic;
    const TranscriptReader* readers[] = {&claude, &cursor, &codex, &generic};
    for (const TranscriptReader* reader : readers) {
        for (const TranscriptEvent& event : reader->read(path).events) {
            const std::string* text = nullptr;
            if (const auto* user = event.as<TranscriptEvent::User>()) text = &user->text;
            if (const auto* assistant = event.as<TranscriptEvent::Assistant>()) text = &assistant->text;
            if (const auto* result = event.as<TranscriptEvent::ToolResult>()) text = &result->snippet;
            if (text && !isValidUTF8(*text)) std::abort();
        }
    }
    return 0;
}
