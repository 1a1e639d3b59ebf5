// A project's own environment on the agent's PATH: the ".venv/bin" of a
// Python virtual environment or the "node_modules/.bin" of a Node project,
// inside the work area. Activating one puts it there, after which every read
// asks; the permission card says so, since the user can change it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/agent_environment.h"
#include "core/model/work_area.h"

namespace quillaro {

struct ProjectEnvironment {
    // ".venv/bin", "node_modules/.bin": each kind on the PATH, in its order.
    std::vector<std::string> folders;
    // The agent's environment without those entries, nor the VIRTUAL_ENV
    // that activating the ".venv" set.
    AgentEnvironment without;
};

// The project's environment on the PATH of `environment`; absent when no
// entry is one inside `area`.
std::optional<ProjectEnvironment> projectEnvironmentOnPath(const AgentEnvironment& environment, const WorkArea& area);

// What the permission card says of a read that asks only because of the
// `folders` (as ProjectEnvironment lists them) on the PATH.
std::string projectEnvironmentNote(const std::vector<std::string>& folders);

}  // namespace quillaro
