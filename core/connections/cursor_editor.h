// The editor of Cursor's "~/.cursor/hooks.json": a "version" key and "hooks",
// an object from event name to a plain list of handlers (no matcher groups).
#pragma once

#include "core/connections/hook_config_editor.h"

namespace quillaro {

class CursorEditor final : public HookConfigEditor {
public:
    AgentKind agent() const override { return AgentKind::cursor; }
    std::filesystem::path configURL(const std::filesystem::path& home) const override;
    Result<JSONValue> install(const std::optional<JSONValue>& document, const std::vector<HookSpec>& specs,
                              const CommandLine& command) const override;
    JSONValue remove(JSONValue document) const override;
    std::set<std::string> installedEvents(const JSONValue& document) const override;
    // Nothing but "version" and an empty or missing "hooks".
    bool isEmptyShell(const JSONValue& document) const override;
    // Cursor has no switch that the system reads.
    std::optional<std::string> disabledReason(const JSONValue&) const override { return std::nullopt; }
};

}  // namespace quillaro
