// What the user's interactive shell runs for a command's first word: the
// aliases and functions that its start-up files define (Debian's
// "alias ls='ls --color=auto'", a user's "alias grep=rg"), and those of the
// files they source from the home folder, read as the shell runs them: a
// loop over a folder's files, variables they set first, the arrays of
// aliases, oh-my-zsh's custom folder, fish's universal abbreviations. The
// agent types its commands into that shell, so "grep --pre=x" there may be
// rg's "--pre".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/file_reads.h"
#include "core/gating/prompt_hooks.h"
#include "core/gating/work_area.h"

namespace quillaro {

// The words the shell runs in place of `words.front()`: one list for each
// alias of that name the start-up files define, its first word's own alias
// followed in turn as the shell does. Empty when no alias names it. Absent on
// doubt: a function of that name (or of an alias's first word), an alias
// whose words are not read as the shell would read them, a global alias of
// zsh's among `words`, a start-up file that cannot be read, a sourced file
// inside `area` or that no one can name, a program's output run by the
// shell whose words give that name. The files are read through `reads`;
// the prompt hooks they install go into `hooks`.
std::optional<std::vector<std::vector<std::string>>> aliasReplacements(const std::vector<std::string>& words,
                                                                        const AgentEnvironment& environment,
                                                                        const WorkArea& area, FileReads& reads,
                                                                        PromptHooks& hooks);

}  // namespace quillaro
