// Antigravity's step records: the file of one JSON object per step that
// Antigravity writes at a chat's transcript path. Only the user's inputs and
// the planner's responses are kept; the service follows an Antigravity chat
// between hook calls from them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/clock.h"
#include "core/hook/question_describer.h"
#include "core/records/file_slice.h"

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

// The most of a step file's end that is read at once, and the longest step
// line kept (a longer one is passed over).
inline constexpr int64_t kTailBytes = 1'048'576;
inline constexpr size_t kMaxLineBytes = 524'288;

// The steps of the file's last kTailBytes whose index is greater than
// `after` (every index of 0 or more without it), in file order, unsorted. A
// leading "~" stands for the user's home folder. A file that cannot be read
// gives no steps; bytes that are not UTF-8 read as U+FFFD and spoil only
// their own line.
std::vector<AntigravityStep> steps(const std::string& path, std::optional<int64_t> after);

}  // namespace AntigravityTranscript

// Follows step files from call to call, so that a hook call reads only what
// its chat's file gained since the one before, from the file's start on a
// first look, in pieces of kTailBytes and at most 64 of them per call: of a
// file (or of what it gained) longer than that, only its end is read. May
// be called from any thread: a file slow to read holds up the reads of that
// file only.
class AntigravityStepReader {
public:
    // As AntigravityTranscript::steps: the steps read before whose index is
    // still greater than `after`, then those added since.
    std::vector<AntigravityStep> steps(const std::string& path, std::optional<int64_t> after);

private:
    struct Followed {
        std::mutex mutex;  // held while the file is read
        LineCursor cursor;
        std::vector<AntigravityStep> ahead;  // read, and past every mark asked with so far
    };

    std::mutex mutex_;  // guards files_
    std::unordered_map<std::string, std::shared_ptr<Followed>> files_;
};
}  // namespace quillaro
