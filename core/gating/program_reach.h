// The programs a read reaches: the one its words name, those it starts
// (git's pager and the user's drivers, gpg, ssh; ls for fd -l; the pager
// that delta or bat starts in turn), and the interpreter that each of them
// names on its "#!" line, found as the kernel and env find it. Each reads
// its own variables: a pager that is a Perl script loads the modules
// PERL5LIB names, whatever git reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/git_user_settings.h"
#include "core/gating/program_lookup.h"

namespace quillaro {

struct ReachedProgram {
    std::string name;                        // the base name, as the environment's families name programs
    std::optional<ProgramLocation> location;  // absent when it is not found, or a shell's own command
};

struct ProgramReach {
    std::vector<ReachedProgram> programs;  // the command's program first
    // A command the program starts, or a "#!" line, that could not be read
    // as it runs: what it starts is not known.
    bool unread = false;

    // The base names of the programs, once each.
    std::vector<std::string> names() const;
};

// What `words` (a read's, as its program receives them) reach from `folder`
// (absolute) with the agent's `environment`; for a command of git's, `git`
// holds what the user's git settings have a read start, and `remote` whether
// it may reach a remote, by ssh.
ProgramReach programReach(const std::vector<std::string>& words, const GitReadPrograms& git, bool remote,
                          const AgentEnvironment& environment, const std::filesystem::path& folder);

}  // namespace quillaro
