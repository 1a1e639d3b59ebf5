// Codex's session files: JSON Lines of typed records, each with a payload.
#pragma once

#include "core/records/transcript_reader.h"

namespace quillaro {

class CodexReader final : public TranscriptReader {
public:
    TranscriptRead read(const std::filesystem::path& path) const override;
};

}  // namespace quillaro
