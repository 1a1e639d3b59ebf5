// The part of an agent's environment that decides what its command lines
// run. The helper passes every variable that a rule of the gating reads, as
// the agent set it, with each call that may be held (only such a call's
// command is judged); the service judges a command with them, not with its own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillaro {

using AgentEnvironment = std::map<std::string, std::string>;

// The value of one variable; absent when it is not set.
std::optional<std::string> environmentValue(const AgentEnvironment& environment, std::string_view name);

}  // namespace quillaro
