// The editor of Claude Code's "~/.claude/settings.json" and Codex's
// "~/.codex/hooks.json": "hooks" maps an event to a list of matcher groups,
// each with an optional "matcher" and a "hooks" list of handlers. For Claude
// Code the system also owns a top-level "statusLine" entry, unless the user
// has one of their own.
#pragma once

#include "core/connections/hook_config_editor.h"

namespace quillaro {

class MatcherGroupEditor final : public HookConfigEditor {
public:
    // Any agent other than Claude Code is treated as Codex.
    explicit MatcherGroupEditor(AgentKind agent) : agent_(agent) {}

    AgentKind agent() const override { return agent_; }
    std::filesystem::path configURL(const std::filesystem::path& home) const override;
    Result<JSONValue> install(const std::optional<JSONValue>& document, const std::vector<HookSpec>& specs,
                              const CommandLine& command) const override;
    JSONValue remove(JSONValue document) const override;
    std::set<std::string> installedEvents(const JSONValue& document) const override;
    // Claude Code's "statusLine", when it is the system's.
    std::set<std::string> installedExtras(const JSONValue& document) const override;
    bool isEmptyShell(const JSONValue& document) const override;
    std::optional<std::string> disabledReason(const JSONValue& document) const override;

private:
    bool isClaude() const { return agent_ == AgentKind::claude; }

    AgentKind agent_;
};

}  // namespace quillaro
