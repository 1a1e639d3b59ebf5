// The agents' real hook payloads (tests/fixtures/agents), made a test's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/json/json_value.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

// A real payload of the agent's as chat `id`'s, with its command replaced when one is given.
inline JSONValue agentSample(const std::string& agent, const std::string& file, const std::string& id,
                             const std::optional<std::string>& command = std::nullopt) {
    auto payload = JSONValue::parseData(readTextFile(std::filesystem::path(QV_FIXTURES_DIR) / "agents" / agent / file));
    payload->set("session_id", JSONValue::string(id));
    if (command) payload->get("tool_input")->set("command", JSONValue::string(*command));
    return std::move(*payload);
}

}  // namespace quillaro::testing
