// The files of their own that the programs a read may start take from the
// user's home: less's key files, bat's and gpg's configuration, and the
// start-up files of the shell the agent's terminal starts. A dotfiles
// repository linked into the home folder makes them the work area's, so
// each is followed through its links, as git's own files are: one that
// leads into the work area is doubt, and one outside is the user's own,
// judged by what it names there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/file_reads.h"
#include "core/gating/work_area.h"

namespace quillaro {

// Whether a per-user file of one of `programs` (the base names of those a
// read reaches) or what it starts, or of the shell every command of the
// terminal runs in (SHELL),
// could lead it into `area`: the file, or the folder that holds it, there;
// less's key file setting variables that would make less run something
// (an input filter), or holding what this reading does not follow (a
// compiled key file, an expansion); bat's pager; any file naming a path
// inside. A file that cannot be read is doubt. The files are read through
// `reads`.
bool userFilesMayRunProgram(const std::vector<std::string>& programs, const AgentEnvironment& environment,
                            const WorkArea& area, FileReads& reads);

// The folder of per-user settings: XDG_CONFIG_HOME, else ".config" in `home`.
std::filesystem::path configHomeOf(const AgentEnvironment& environment, const std::filesystem::path& home);

// The base name of the shell SHELL names ("bash", "fish"); empty without one.
std::string shellName(const AgentEnvironment& environment);

// The start-up files that the shell SHELL names reads as the terminal starts
// it, in the order it reads them, for its aliases and functions: bash's,
// zsh's (in ZDOTDIR), fish's configuration and each file of its conf.d, any
// other shell's ~/.profile. `home` is absolute.
std::vector<std::filesystem::path> shellStartupFiles(const AgentEnvironment& environment,
                                                     const std::filesystem::path& home);

}  // namespace quillaro
