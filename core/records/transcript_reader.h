// The transcript readers: one interface, one reader per transcript format,
// and the one rule that picks a reader for an agent.
#pragma once

#include <filesystem>
#include <memory>

#include "core/model/agent_kind.h"
#include "core/records/transcript_event.h"

namespace quillaro {

// Reads one transcript file into events. Never fails: a file that cannot be
// opened or a format that cannot be used gives fewer events and a note.
class TranscriptReader {
public:
    virtual ~TranscriptReader() = default;
    virtual TranscriptRead read(const std::filesystem::path& path) const = 0;
};

namespace TranscriptReaders {

// Claude Code and Cursor: the conversation reader for that agent; Codex: the
// Codex session reader; Antigravity: the generic reader. Every consumer of
// transcripts makes exactly this choice.
std::unique_ptr<TranscriptReader> reader(AgentKind agent);

// The agent's transcript at `path`, read with reader(agent).
TranscriptRead read(AgentKind agent, const std::filesystem::path& path);

}  // namespace TranscriptReaders
}  // namespace quillaro
