// The editor of Antigravity's "~/.gemini/config/hooks.json", in which the
// system owns one top-level key, "quillaro": an "enabled" switch the user may
// turn off, then one key per event. Every other key belongs to others and is
// never looked at.
#pragma once

#include "core/connections/hook_config_editor.h"

namespace quillaro {

class AntigravityEditor final : public HookConfigEditor {
public:
    // The events whose handler sits inside a matcher group.
    static const std::set<std::string>& matcherEvents();

    AgentKind agent() const override { return AgentKind::antigravity; }
    std::filesystem::path configURL(const std::filesystem::path& home) const override;
    Result<JSONValue> install(const std::optional<JSONValue>& document, const std::vector<HookSpec>& specs,
                              const CommandLine& command) const override;
    JSONValue remove(JSONValue document) const override;
    std::set<std::string> installedEvents(const JSONValue& document) const override;
    bool isEmptyShell(const JSONValue& document) const override;
    std::optional<std::string> disabledReason(const JSONValue& document) const override;
};

}  // namespace quillaro
