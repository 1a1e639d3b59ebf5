// The hand-off document: a Markdown briefing that lets a second coding agent
// carry on a chat that another agent was working on. It holds only what the
// first agent's record and the system's activity history say, and names what
// stays unknown. Rendered short for pasting (quick) or long for the file (full).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/agent_kind.h"

namespace quillaro {

enum class ContextDetail { quick, full };

struct ContextDocument {
    // One file the agent changed or read. edits ≥ 1 counts as changed.
    struct FileTouch {
        std::string path;
        int edits = 0;         // edit or write calls
        bool created = false;  // the first call that named it was a write
        int reads = 0;
        bool operator==(const FileTouch&) const = default;
    };
    struct CommandRun {
        std::string command;
        bool failed = false;
        bool operator==(const CommandRun&) const = default;
    };
    struct MessageCounts {
        int user = 0;
        int assistant = 0;
    };

    AgentKind agent = AgentKind::claude;
    std::string sessionId;
    std::optional<std::string> projectPath;
    std::optional<std::string> branch;
    std::optional<std::string> title;
    std::optional<Date> startedAt;
    std::optional<Date> lastActivityAt;
    std::optional<std::string> originalRequest;
    std::vector<std::string> userInstructions;  // oldest first, without repeats
    std::vector<std::string> completed;
    std::vector<std::string> pending;
    std::vector<std::string> statedDecisions;
    std::vector<FileTouch> files;  // first-seen order
    std::vector<CommandRun> commands;  // oldest first
    std::vector<std::string> errors;
    std::optional<std::string> lastTestResult;
    std::optional<std::string> earlierSummary;
    std::optional<std::string> lastAssistantMessage;
    std::vector<std::string> nextSteps;
    std::vector<std::string> unavailable;  // sentences naming what stays unknown
    MessageCounts messageCounts;

    // The Markdown text at that level; `now` is what the start time is told
    // against, in the user's locale. Never fails.
    std::string render(ContextDetail detail, Date now) const;

    // Equal when the full renderings against the distant past are equal: what
    // the full text does not show takes no part.
    bool operator==(const ContextDocument& other) const;
};

}  // namespace quillaro
