/*
 * Looks a variable up by exact name, keeping one set to empty apart from one unset.
 */
#include "core/gating/agent_environment.h"

namespace quillaro {

std::optional<std::string> environmentValue(const AgentEnvironment& environment, std::string_view name) {
    auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

}  // namespace quillaro
