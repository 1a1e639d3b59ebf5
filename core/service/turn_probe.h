// TurnProbe: what the agents' own records on disk say about a chat when no
// hook told the service: whether a turn runs, stopped or finished (the tail
// of a Claude Code or Codex transcript, Antigravity's step database), whether
// an editor agent waits for the user, and which messages the user typed in
// the agent itself. Stateless; every call reads the records again. Nothing
// here reports an error: what cannot be read gives absent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/clock.h"
#include "core/hook/question_describer.h"
#include "core/model/agent_kind.h"

namespace quillaro {

enum class TurnState { running, stopped, finished, unknown };

// A turn state with the modification time of the file it was read from.
struct TurnReading {
    TurnState state = TurnState::unknown;
    Date modified = 0;
    bool operator==(const TurnReading&) const = default;
};

// The newest step of an Antigravity conversation.
struct NewestStep {
    int64_t index = 0;
    bool waiting = false;  // the step waits for the user in Antigravity's window
    bool operator==(const NewestStep&) const = default;
};

// The question the newest assistant message of a Cursor transcript asks,
// with the count of non-empty lines read (the transcript's last
// TurnProbe::kQuestionTailBytes).
struct OpenQuestion {
    int64_t lines = 0;
    AgentQuestion question;
    bool operator==(const OpenQuestion&) const = default;
};

namespace TurnProbe {

// The most of a transcript's end that state() and cursorPendingQuestion()
// read, and of its start that userMessages() reads.
inline constexpr int64_t kTailBytes = 65'536;
inline constexpr int64_t kQuestionTailBytes = 1'048'576;
inline constexpr int64_t kUserMessageBytes = 16'000'000;
// userMessages() reads this much at a time and passes over longer lines.
inline constexpr int64_t kUserMessageChunk = 262'144;

// A conversation id that may name a file: not empty, no "/", no NUL, not "..".
bool isSafeConversationId(std::string_view id);

// From the tail of a Claude Code or Codex transcript; absent for the others.
std::optional<TurnReading> state(AgentKind agent, const std::filesystem::path& transcript);
// The rules on a transcript's lines, oldest first.
TurnState claudeState(const std::vector<std::string_view>& lines);
TurnState codexState(const std::vector<std::string_view>& lines);

// `stopped` when the newest step of the conversation ended cancelled, else
// `unknown`; read from the step database under `home`.
std::optional<TurnReading> antigravity(std::string_view conversation, const std::filesystem::path& home);
std::optional<NewestStep> antigravityNewestStep(std::string_view conversation, const std::filesystem::path& home);
// Where a Cursor conversation's transcript lies, when it exists.
std::optional<std::string> cursorTranscript(std::string_view conversation, const std::filesystem::path& home);
std::optional<OpenQuestion> cursorPendingQuestion(const std::filesystem::path& transcript);

// The whole lines of a Cursor or Antigravity transcript that hold a message
// of the user, in file order; absent for Claude Code and Codex, and for an
// empty file.
std::optional<std::vector<std::string>> userMessages(AgentKind agent, const std::filesystem::path& transcript);
std::optional<size_t> userMessageCount(AgentKind agent, const std::filesystem::path& transcript);
// Whether a line after the first `count` is not one of the system's own
// sent replies (compared by their letters and digits, in lower case).
bool hasNewMessage(const std::vector<std::string>& lines, size_t count, const std::vector<std::string>& sent);

}  // namespace TurnProbe
}  // namespace quillaro
