// The part of an agent's environment that decides what its command lines
// run: where the shell looks for programs, and which configuration git
// reads. The helper passes these variables with every call, as the agent
// set them; the service judges a command with them, not with its own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

using AgentEnvironment = std::map<std::string, std::string>;

// The variables the helper passes when they are set.
const std::vector<std::string_view>& passedEnvironmentNames();

// The value of one variable; absent when it is not set.
std::optional<std::string> environmentValue(const AgentEnvironment& environment, std::string_view name);

}  // namespace quillaro
