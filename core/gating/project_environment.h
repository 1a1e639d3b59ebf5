// A project's own environment on the agent's PATH: the ".venv/bin" of a
// Python virtual environment or the "node_modules/.bin" of a Node project,
// inside the work area. Activating one puts it there, after which every read
// asks; the permission card says so, since the user can change it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/work_area.h"

namespace quillaro {

struct ProjectEnvironment {
    // The agent's environment without the entries below, nor the
    // VIRTUAL_ENV and VIRTUAL_ENV_PROMPT that activating the ".venv" set.
    AgentEnvironment without;
    // Each entry of the PATH that is such a folder, as written, with its
    // kind (".venv/bin", "node_modules/.bin").
    std::vector<std::pair<std::filesystem::path, std::string>> entries;

    // Each kind on the PATH, once, in its order.
    std::vector<std::string> folders() const;
    // The kind of the entry that holds `found` (a program as PATH found it);
    // absent when none does.
    std::optional<std::string> folderOf(const std::filesystem::path& found) const;
};

// The project's environment on the PATH of `environment`; absent when no
// entry is one inside `area`.
std::optional<ProjectEnvironment> projectEnvironmentOnPath(const AgentEnvironment& environment, const WorkArea& area);

// What the permission card says of a read that asks only because of the
// `folders` (as ProjectEnvironment lists them) on the PATH.
std::string projectEnvironmentNote(const std::vector<std::string>& folders);

// What it says of a read that runs the project's own `program` (a base
// name) from the project's `folder` (".venv/bin"): the command's own, or
// one it starts. Named with its folder, as the user finds it.
std::string projectProgramNote(std::string_view program, std::string_view folder);

}  // namespace quillaro
