// The files outside any repository that git reads for the agent, found from
// the agent's own environment as git finds them: the system and global
// configuration, and the attribute files beside them.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "core/gating/agent_environment.h"

namespace quillaro {

struct GitUserFiles {
    std::filesystem::path home;                           // what "~/" means to git
    std::vector<std::filesystem::path> configFiles;       // in git's order: system, XDG, ~/.gitconfig
    std::filesystem::path attributesFile;                 // core.attributesFile's default
    std::optional<std::filesystem::path> systemAttributes;
};

// Absent when git's reading cannot be told from the environment: no home
// folder, or settings, repositories or programs given to git through
// variables ("GIT_CONFIG_PARAMETERS", "GIT_DIR", "GIT_EXTERNAL_DIFF"…).
std::optional<GitUserFiles> gitUserFiles(const AgentEnvironment& environment);

}  // namespace quillaro
