// What the prompt hooks of the user's shell change in the terminal's
// environment before each command it reads: direnv's ".envrc" of the
// folder ("PATH_add bin", the Rails idiom) and mise's "[env]" of its
// configuration files ("_.path = ['./bin']"). The agent types into that
// terminal, so a folder these files put on the PATH is where its programs
// are found. Called on the judging thread, for one judgement.
#pragma once

#include <optional>

#include "core/gating/agent_environment.h"
#include "core/gating/file_reads.h"
#include "core/gating/work_area.h"

namespace quillaro {

// The hooks the user's start-up files install ("eval "$(direnv hook
// bash)"", "eval "$(mise activate zsh)"").
struct PromptHooks {
    bool direnv = false;
    bool mise = false;
};

// `environment` as the terminal has it in `area.folder()` once `hooks`
// ran, as their files say: whether or not the user allowed or trusted a
// file, which the agent's own edits may change. Absent when a file a hook
// runs cannot be read as it would run it (a "use" or "layout" of direnv's,
// a shell form, a mise directive other than "_.path", a template). Files
// are read through `reads`.
std::optional<AgentEnvironment> environmentAfterHooks(const AgentEnvironment& environment, const PromptHooks& hooks,
                                                      const WorkArea& area, FileReads& reads);

}  // namespace quillaro
