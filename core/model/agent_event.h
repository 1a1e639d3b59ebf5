// What happened in a chat: the common event kinds, what an event asks of the
// user, and one event as an adapter or the service made it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/agent_kind.h"

namespace quillaro {

enum class EventKind {
    sessionStarted,
    working,
    toolStarted,
    toolFinished,
    permissionRequested,
    turnFinished,
    notification,
    message,
    compaction,
    interrupted,
    error,
    sessionEnded,
    userPrompt,
};

template <>
struct EnumNames<EventKind> {
    static constexpr std::array<std::string_view, 13> names{
        "sessionStarted", "working", "toolStarted", "toolFinished", "permissionRequested",
        "turnFinished", "notification", "message", "compaction", "interrupted",
        "error", "sessionEnded", "userPrompt"};
};

enum class DecisionType { none, permission, reply };

template <>
struct EnumNames<DecisionType> {
    static constexpr std::array<std::string_view, 3> names{"none", "permission", "reply"};
};

// Whether, and for what, a hook call must wait for the user. No stored form.
enum class HoldKind { none, permission, reply };

// One event about one chat. needsDecision and decisionType always pair as
// (false, none), (true, permission) or (true, reply).
struct AgentEvent {
    AgentKind agent = AgentKind::claude;
    std::string sessionId;
    std::optional<std::string> projectPath;
    EventKind kind = EventKind::working;
    std::optional<std::string> title;
    std::optional<std::string> detail;
    bool needsDecision = false;
    DecisionType decisionType = DecisionType::none;
    Date receivedAt = 0;
    std::optional<std::string> transcriptPath;
    std::optional<std::string> model;
    std::optional<std::string> toolName;
    std::string hookEvent;

    bool operator==(const AgentEvent&) const = default;
};

// An adapter's reading of one hook call.
struct ParsedHook {
    AgentEvent event;
    HoldKind hold = HoldKind::none;
    // Where the shell command of a permission request runs, when the call says.
    std::optional<std::string> workingFolder;
    // What the agent says the command of a permission request is for, kept
    // apart from the command itself.
    std::optional<std::string> description = std::nullopt;
    // The folders the agent's editor has open, for a permission request.
    std::vector<std::string> workspaceRoots = {};

    bool operator==(const ParsedHook&) const = default;
};

}  // namespace quillaro
