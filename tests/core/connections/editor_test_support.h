// Shared helpers of the settings-file editor tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/connections/hook_catalog.h"
#include "core/connections/hook_config_editor.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {
// Failure messages show JSON values as text.
inline void PrintTo(const JSONValue& value, std::ostream* out) { *out << value.compact(); }
}  // namespace quillaro

namespace quillaro::testing {

inline JSONValue parsed(const std::string& text) {
    auto value = JSONValue::parse(text);
    EXPECT_TRUE(value.ok()) << text;
    return value.ok() ? *value : JSONValue();
}

inline std::string ourCommand(AgentKind agent, const std::string& event) {
    return HookCatalog::command(QuillaroPaths("/home/u").helperPath(), agent, event);
}

// Installs the catalog's entries for the agent (command gating on).
inline Result<JSONValue> installAll(AgentKind agent, const std::optional<JSONValue>& document) {
    return HookConfigEditor::forAgent(agent).install(document, HookCatalog::specs(agent, true),
                                                    [agent](const std::string& event) { return ourCommand(agent, event); });
}

inline std::vector<std::string> keys(const JSONValue& object) {
    std::vector<std::string> names;
    if (auto* members = object.objectPairs())
        for (const auto& member : *members) names.push_back(member.key);
    return names;
}

}  // namespace quillaro::testing
