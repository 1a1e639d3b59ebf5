// Where version managers keep what they install, and whether the folder a
// chosen toolchain or version names is there, and outside the work area:
// rustup's proxies and the shims of pyenv, asdf, Volta and mise run a
// program from such a folder, and some install what is missing first.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/gating/agent_environment.h"
#include "core/gating/work_area.h"

namespace quillaro {

// The manager's own folder: `variable`'s value when set, else `inHome`
// under the home folder. Absent when neither is an absolute path.
std::optional<std::filesystem::path> managerFolder(const AgentEnvironment& environment, std::string_view variable,
                                                   std::string_view inHome);

// What a name's folder holds for a read: missing (a manager that installs
// then downloads it), inside the area (once its links are followed, or
// under "/proc" or "/dev/fd"), or outside.
enum class InstalledVersion { missing, inside, outside };
InstalledVersion installedVersion(const std::filesystem::path& folder, const WorkArea& area);

// Whether `program` (the file the shell runs) lies in `folder`: a
// manager's folder of shims.
bool isShimIn(const std::filesystem::path& program, const std::optional<std::filesystem::path>& folder);

}  // namespace quillaro
