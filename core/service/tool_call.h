// Which tool call a Claude Code or Codex hook event is about, as the payload
// names it: the tool, its input, the sub-agent making it (Claude Code's
// "agent_id") and, where the event carries one, the tool-use id. A
// PermissionRequest carries no id, and Codex puts the agent's description of
// the command in the input of a PermissionRequest only, so two events are of
// one call when both ids match or, lacking one, when the tool, the input
// without its description and the sub-agent match.
#pragma once

#include <optional>
#include <string>

#include "core/hook/payload.h"

namespace quillaro {

struct ToolCall {
    std::string tool;
    // The tool's input inside the payload, which it keeps alive: a chat keeps
    // up to 64 calls, and an input may be large. Null when the payload has
    // none. Its "description" takes no part in comparing calls.
    SharedPayload input;
    std::optional<std::string> useId;
    std::optional<std::string> agent;  // the sub-agent's id; absent for the main agent

    // Absent when the payload names no tool.
    static std::optional<ToolCall> of(const SharedPayload& payload);

    bool isSameCall(const ToolCall& other) const;
    // Whether both run the same tool with the same input in the same
    // agent, whatever their ids.
    bool runsTheSame(const ToolCall& other) const;
};

}  // namespace quillaro
