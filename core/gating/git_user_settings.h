// The settings of the user's own git configuration (outside the work area)
// are trusted for what they do outside; only what leads into the area is
// doubt.
#pragma once

#include <string>
#include <vector>

#include "core/gating/git_config.h"
#include "core/gating/setting_command.h"
#include "core/gating/work_area.h"

namespace quillaro {

// Whether a setting of the user's own leads nowhere into `area`: a pager,
// and a command a shell runs (a driver, fsmonitor, an editor, an ssh
// command), judged as the command it runs with the variables the command
// gets (`variable`); a file of data (revisions to pass over, a message
// template, ignore patterns, allowed signers, a directory git may trust or
// maintain) wherever it points; any other by the paths its value names.
// `home` is what "~/" means to git.
bool userSettingStaysOutside(const GitConfigEntry& entry, const WorkArea& area, std::string_view home,
                             const VariableValue& variable);

// The programs the user's own settings have git start for a read of the
// repository, as command lines a shell runs: pagers, the drivers and
// fsmonitor, the programs that check signatures when git shows them.
struct GitReadPrograms {
    std::vector<std::string> pagers;         // core.pager and pager.<command>, those that name a command
    std::vector<std::string> pagedCommands;  // the commands a pager.<command> pages that git would not page itself
    std::vector<std::string> commands;       // drivers and fsmonitor
    std::vector<std::string> signers;        // gpg.program, gpg.<format>.program
    bool showsSignatures = false;            // log.showSignature

    // Takes note of one setting, if it is one of those.
    void note(const GitConfigEntry& entry);
};

}  // namespace quillaro
