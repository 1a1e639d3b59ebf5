// Claude Code's and Cursor's transcripts: JSON Lines, one message or
// bookkeeping record per line.
#pragma once

#include "core/records/transcript_reader.h"

namespace quillaro {

class ConversationJSONLReader final : public TranscriptReader {
public:
    // `agent` is claude or cursor; it only decides whether Cursor's note is added.
    explicit ConversationJSONLReader(AgentKind agent) : agent_(agent) {}

    AgentKind agent() const { return agent_; }
    TranscriptRead read(const std::filesystem::path& path) const override;

private:
    AgentKind agent_;
};

}  // namespace quillaro
