// The adapter for Claude Code and Codex, whose hooks share one payload shape
// (snake-case keys, the event in "hook_event_name") and one answer format.
// The two differ only in the agent they stamp on events and name in titles.
#pragma once

#include "core/hook/agent_adapter.h"

namespace quillaro {

class ClaudeStyleAdapter : public AgentAdapter {
public:
    explicit ClaudeStyleAdapter(AgentKind kind) : kind_(kind) {}

    AgentKind kind() const override { return kind_; }
    HookOutput output(const ParsedHook& parsed, const std::optional<Decision>& decision) const override;
    // Silent for every event: both agents go on by their own rules.
    HookOutput failSafe(std::string_view event) const override;
    // "SessionEnd" and "Interrupt".
    bool isFireAndForget(std::string_view event) const override;
    // "PermissionRequest" and "Stop".
    bool mayHold(std::string_view event) const override;

protected:
    std::optional<ParsedHook> read(std::string_view event, const Payload& payload, Date now) const override;

private:
    AgentKind kind_;
};

class ClaudeAdapter final : public ClaudeStyleAdapter {
public:
    ClaudeAdapter() : ClaudeStyleAdapter(AgentKind::claude) {}
};

class CodexAdapter final : public ClaudeStyleAdapter {
public:
    CodexAdapter() : ClaudeStyleAdapter(AgentKind::codex) {}
};

}  // namespace quillaro
