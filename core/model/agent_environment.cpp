#include "core/model/agent_environment.h"

namespace quillaro {

const std::vector<std::string_view>& passedEnvironmentNames() {
    static const std::vector<std::string_view> names{
        "PATH", "HOME", "XDG_CONFIG_HOME",
        // Where git finds its configuration, and what it runs to page.
        "GIT_CONFIG_GLOBAL", "GIT_CONFIG_SYSTEM", "GIT_CONFIG_NOSYSTEM", "GIT_PAGER", "PAGER",
        // Settings and repositories given to git past its files.
        "GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR", "GIT_INDEX_FILE", "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",
        "GIT_EXTERNAL_DIFF", "GIT_EXEC_PATH", "GIT_ATTR_SOURCE"};
    return names;
}

std::optional<std::string> environmentValue(const AgentEnvironment& environment, std::string_view name) {
    auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

}  // namespace quillaro
