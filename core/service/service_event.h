// The events that the service makes itself about a chat (a process that
// went, a turn stopped in the agent, a question asked in the agent's window,
// a prompt read from a transcript), applied to the store like hook events.
#pragma once

#include <optional>
#include <string>

#include "core/model/agent_event.h"
#include "core/model/session_key.h"

namespace quillaro {

inline constexpr std::string_view kServiceHookEvent = "Quillaro";

inline AgentEvent serviceEvent(const SessionKey& key, EventKind kind, Date receivedAt,
                               std::optional<std::string> title = std::nullopt,
                               std::optional<std::string> detail = std::nullopt) {
    AgentEvent event;
    event.agent = key.agent;
    event.sessionId = key.id;
    event.kind = kind;
    event.title = std::move(title);
    event.detail = std::move(detail);
    event.receivedAt = receivedAt;
    event.hookEvent = std::string(kServiceHookEvent);
    return event;
}

}  // namespace quillaro
