// Whether git, started in a folder, may run a program that the repository
// itself names: the agent can write ".git/config" with its own edit tool, and
// "git status" then runs the fsmonitor hook it names.
#pragma once

#include <filesystem>

namespace quillaro {

// Looks at every repository git could find from `folder` (an absolute,
// resolved folder) upwards: a ".git" folder or file, a folder that is itself
// a repository, and the submodules inside them. True when their configuration
// (with what it includes) names a program, or a hook that reading commands
// run is there; doubt (a file that cannot be read, too many files) is true.
bool repositoryNamesProgram(const std::filesystem::path& folder);

}  // namespace quillaro
