// Antigravity's step records: the file of one JSON object per step that
// Antigravity writes at a chat's transcript path. Only the user's inputs and
// the planner's responses are kept; the service follows an Antigravity chat
// between hook calls from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/hook/question_describer.h"

namespace quillaro {

struct AntigravityStep {
    int64_t index = 0;
    bool isUser = false;
    // The user's request or the planner's text, trimmed; absent without content.
    std::optional<std::string> text;
    bool hasToolCalls = false;
    std::optional<Date> time;
    // From the first tool call only.
    std::optional<std::string> toolTitle;
    std::optional<AgentQuestion> question;
    std::optional<std::string> toolName;

    bool operator==(const AntigravityStep&) const = default;
};

namespace AntigravityTranscript {

// The steps of the file whose index is greater than `after` (every index of
// 0 or more without it), in file order, unsorted. A leading "~" stands for
// the user's home folder. A file that cannot be read gives no steps; bytes
// that are not UTF-8 read as U+FFFD and spoil only their own line.
std::vector<AntigravityStep> steps(const std::string& path, std::optional<int64_t> after);

}  // namespace AntigravityTranscript
}  // namespace quillaro
