// The adapter for Antigravity: upper-camel-case events named only by the
// hook's own argument, camel-case keys, the tool about to run in "toolCall";
// answers with "decision" and "reason". Only shell commands wait for the user.
#pragma once

#include "core/hook/agent_adapter.h"

namespace quillaro {

class AntigravityAdapter final : public AgentAdapter {
public:
    AgentKind kind() const override { return AgentKind::antigravity; }
    HookOutput output(const ParsedHook& parsed, const std::optional<Decision>& decision) const override;
    HookOutput failSafe(std::string_view event) const override;
    // No event: every call may wait.
    bool isFireAndForget(std::string_view event) const override;
    // "PreToolUse" (a shell command) and "Stop".
    bool mayHold(std::string_view event) const override;

protected:
    std::optional<ParsedHook> read(std::string_view event, const Payload& payload, Date now) const override;
};

}  // namespace quillaro
