// Whether git, started in a folder, could run a program or reach the network
// because of what a repository holds: the agent can write ".git/config" with
// its own edit tool, and "git status" then runs the fsmonitor hook it names.
#pragma once

#include <filesystem>

#include "core/gating/git_user_files.h"
#include "core/gating/git_user_settings.h"
#include "core/gating/setting_command.h"
#include "core/gating/work_area.h"

namespace quillaro {

// Looks at every repository git could find from `folder` (an absolute,
// resolved folder) upwards (a ".git" folder or file, a folder that is itself
// a repository) and at every one git enters from them: each gitlink of an
// index, each submodule that ".gitmodules" names or that is kept under
// "modules", in every work tree a repository is used with, each read with
// the user's and the system's configuration (`files`) before its own. False
// only when all those settings (with what they include) are known to be
// harmless, no attribute names a driver that one of them defines, and no
// hook that reading commands run is there; doubt (a file git would read that
// cannot be read, too many files, more settings or gitlinks than one scan
// may hold) is true. The user's and the system's files outside `area` are
// the user's own: their settings count only where they lead into the area
// (a path there or a relative one, a pager that reads a key file, a driver
// whose program is the area's), with the variables the command gets
// (`variable`) for the commands a shell runs. The programs those settings
// have a read start go into `programs`, when given, for what the programs
// read to be judged.
bool repositoryMayRunProgram(const std::filesystem::path& folder, const GitUserFiles& files, const WorkArea& area,
                             const VariableValue& variable, GitReadPrograms* programs = nullptr);

}  // namespace quillaro
