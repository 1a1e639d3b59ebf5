// TitleResolver: finds a title for a chat in the agent's own transcript: a
// title the transcript records, else the user's first real message.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/agent_kind.h"
#include "core/records/transcript_reader.h"

namespace quillaro::TitleResolver {

// How a transcript is read; the agent's own transcript reader unless a
// caller supplies another.
using ReadTranscript = std::function<TranscriptRead(AgentKind, const std::filesystem::path&)>;

// The first non-empty recorded title, whole; else the first user message
// that does not begin with "<", on one line and clipped to 80 characters;
// else absent. Absent without reading when there is no path or nothing at it.
std::optional<std::string> title(AgentKind agent, const std::optional<std::string>& transcriptPath,
                                 const ReadTranscript& read = TranscriptReaders::read);

// The title a user's message gives a chat: on one line and clipped to 80
// characters; absent for a message that begins with "<".
std::optional<std::string> fromMessage(std::string_view message);

}  // namespace quillaro::TitleResolver
