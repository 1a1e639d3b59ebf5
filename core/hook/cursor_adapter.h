// The adapter for Cursor: lower-camel-case events, the chat named by
// "conversation_id", open folders in "workspace_roots"; answers with
// "permission", "user_message", "agent_message" and "followup_message".
#pragma once

#include <set>
#include <string>

#include "core/hook/agent_adapter.h"

namespace quillaro {

class CursorAdapter final : public AgentAdapter {
public:
    // The events at which Cursor waits for a permission answer.
    static const std::set<std::string, std::less<>>& permissionEvents();

    AgentKind kind() const override { return AgentKind::cursor; }
    HookOutput output(const ParsedHook& parsed, const std::optional<Decision>& decision) const override;
    HookOutput failSafe(std::string_view event) const override;
    // "sessionEnd" only.
    bool isFireAndForget(std::string_view event) const override;
    // The shell and MCP gates, and "stop".
    bool mayHold(std::string_view event) const override;

protected:
    std::optional<ParsedHook> read(std::string_view event, const Payload& payload, Date now) const override;
};

}  // namespace quillaro
