// Session: the core's record of one chat of one agent, with the requests
// that wait for the user and a bounded history (timeline).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/session_key.h"
#include "core/model/session_status.h"
#include "core/model/timeline.h"
#include "core/model/uuid.h"

namespace quillaro {

enum class PendingKind { permission, reply };

template <>
struct EnumNames<PendingKind> {
    static constexpr std::array<std::string_view, 2> names{"permission", "reply"};
};

// One request held for the user while an agent's hook waits.
struct PendingRequest {
    UUID id;
    PendingKind kind = PendingKind::permission;
    std::string title;
    std::optional<std::string> detail;
    Date createdAt = 0;
    Date deadline = 0;
    // A permission request to run a shell command, whose command is `detail`.
    bool holdsShellCommand = false;
    // What the agent says that command is for; never part of `detail`.
    std::optional<std::string> description = std::nullopt;
    // Why a read asks at all where the user could make it silent (the
    // project's environment on the agent's PATH): our words, for the card.
    std::optional<std::string> askedBecause = std::nullopt;

    bool operator==(const PendingRequest&) const = default;
};

struct Session {
    SessionKey key;
    std::optional<std::string> projectPath;
    std::optional<std::string> title;
    SessionStatus status = SessionStatus::idle;
    Date startedAt = 0;
    Date lastActivityAt = 0;
    std::optional<Date> endedAt;
    std::optional<std::string> currentAction;
    // The agent's latest message, or the text of the latest error.
    std::optional<std::string> lastMessage;
    std::optional<std::string> transcriptPath;
    std::optional<std::string> model;
    // The desktop-entry id of the application the agent runs in.
    std::optional<std::string> hostApp;
    std::optional<int32_t> agentPid;
    std::optional<Date> interruptedAt;
    // Set when the user ended the chat from this system, with what the
    // transcript and the user's replies held at that moment.
    std::optional<Date> endedByYouAt;
    std::optional<int64_t> userMessagesAtEnd;
    std::optional<std::vector<std::string>> sentBeforeEnd;
    // The last step of the agent's step record taken in (Antigravity).
    std::optional<int64_t> transcriptStep;
    std::vector<PendingRequest> pending;  // oldest first
    Timeline timeline;                    // oldest first, at most 200

    const SessionKey& id() const { return key; }
    AgentKind agent() const { return key.agent; }
    // The last component of the project path (a trailing "/" ignored), or
    // "Unknown project" without one.
    std::string projectName() const;
    // The title when present, even empty; else the project name.
    std::string displayTitle() const;
    // Seconds from the start to the end, or to `now` while the chat runs.
    double runningTime(Date now) const;
    // The status to show at `now`: a quiet chat ages to idle, then ended;
    // a chat with pending requests, an error or an end never ages.
    SessionStatus effectiveStatus(Date now) const;

    bool operator==(const Session&) const = default;
};

// The stored forms. Optional members are left out when absent and read as
// absent when missing or null; an unknown stored name, a bad UUID or a missing
// required member (of the session or any nested request or entry) makes the
// whole record unreadable.
JSONValue toJSON(const PendingRequest& request);
bool fromJSON(const JSONValue& value, PendingRequest& request);
JSONValue toJSON(const Session& session);
bool fromJSON(const JSONValue& value, Session& session);
bool fromJSON(JSONValue&& value, Session& session);  // takes the texts out of `value`

}  // namespace quillaro
