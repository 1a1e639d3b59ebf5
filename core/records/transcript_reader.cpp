/*
 * Maps an agent to the reader for its transcript format, and reads through a reader made afresh
 * for each call.
 */
#include "core/records/transcript_reader.h"

#include "core/records/codex_reader.h"
#include "core/records/conversation_jsonl_reader.h"
#include "core/records/generic_reader.h"

namespace quillaro {

std::unique_ptr<TranscriptReader> TranscriptReaders::reader(AgentKind agent) {
    switch (agent) {
        case AgentKind::claude:
        case AgentKind::cursor: return std::make_unique<ConversationJSONLReader>(agent);
        case AgentKind::codex: return std::make_unique<CodexReader>();
        // Leaves the switch for the generic reader below, which also catches a value that matches
        // no case.
        case AgentKind::antigravity: break;
    }
    return std::make_unique<GenericReader>();
}

TranscriptRead TranscriptReaders::read(AgentKind agent, const std::filesystem::path& path) {
    return reader(agent)->read(path);
}

}  // namespace quillaro
