// What the shims of pyenv and the managers of its shape (rbenv, nodenv,
// goenv, jenv, plenv), asdf, Volta and mise run: the version their files
// and variables choose for a folder, from the folder where the manager keeps
// it. A name there may be a link anywhere ("versions/proj" to a project's
// ".venv"); Volta and mise install a pinned version that is missing before
// the program runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/file_reads.h"
#include "core/gating/work_area.h"

namespace quillaro {

// Each line of a TOML file that holds a key, trimmed, with the header of
// its table ("[tools]"; empty before any), until `visit` returns false;
// blank lines, comments and headers are passed over. Whether it never did.
bool everyTomlKey(std::string_view text, const std::function<bool(std::string_view table, std::string_view line)>& visit);

// The files mise reads for `folder`: its configuration files (and
// ".tool-versions") in every folder upwards, and the user's.
std::vector<std::filesystem::path> miseConfigFiles(const std::filesystem::path& folder, const AgentEnvironment& environment);

// Whether `program` (the resolved file the shell runs) is one of those
// managers' shims and a version it would choose in `folder` (absolute,
// resolved) lies inside `area`, or, for a manager that installs, is not
// installed; a file of theirs that cannot be read is doubt, and so is a
// program in any other folder named "shims", whose manager is not known.
// Their files are read through `reads`.
bool shimVersionMayRunOrInstall(const std::filesystem::path& program, const std::filesystem::path& folder,
                                const WorkArea& area, const AgentEnvironment& environment, FileReads& reads);

}  // namespace quillaro
