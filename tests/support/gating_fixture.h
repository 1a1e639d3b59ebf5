// What the gating tests share: a folder of stand-in programs, the agent's
// environment as the helper passes it, and a permission request.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/gating/agent_environment.h"
#include "core/model/agent_event.h"
#include "support/git_fixture.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

// An executable file, a shell script unless `text` says otherwise.
inline void writeProgram(const std::filesystem::path& file, const std::string& text = "#!/bin/sh\n") {
    writeTextFile(file, text);
    std::filesystem::permissions(file, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

// A folder outside every workspace holding a program of each name the tests
// send, as a system's own folder of programs would: the verdicts do not
// depend on what this machine has installed.
inline std::string systemPrograms(const std::filesystem::path& folder) {
    for (const char* name : {"ls", "cat", "head", "tail", "wc", "which", "whoami", "date", "uname", "tree", "file",
                             "stat", "du", "df", "git", "grep", "rg", "fd", "fdfind", "node", "npm", "python3",
                             "swift", "cargo", "less", "find", "sort"})
        writeProgram(folder / name);
    return folder.string();
}

// The agent's environment as the helper passes it: programs from `path`, a
// home of the test's own and no system configuration.
inline AgentEnvironment environmentWith(const std::filesystem::path& home, const std::string& path) {
    return {{"PATH", path}, {"HOME", home.string()}, {"GIT_CONFIG_NOSYSTEM", "1"}};
}

// The start-up files of stock set-ups, as their systems or installers leave
// them: Fedora's ~/.bashrc, which sources each file of ~/.bashrc.d, and
// oh-my-zsh's ~/.zshrc; and the head of fish's universal variables.
inline const std::string kFedoraBashrc =
    "if [ -f /etc/bashrc ]; then\n    . /etc/bashrc\nfi\n"
    "if ! [[ \"$PATH\" =~ \"$HOME/.local/bin:$HOME/bin:\" ]]; then\n"
    "    PATH=\"$HOME/.local/bin:$HOME/bin:$PATH\"\nfi\nexport PATH\n"
    "if [ -d ~/.bashrc.d ]; then\n    for rc in ~/.bashrc.d/*; do\n        if [ -f \"$rc\" ]; then\n"
    "            . \"$rc\"\n        fi\n    done\nfi\nunset rc\n";
inline const std::string kOhMyZshrc =
    "export ZSH=\"$HOME/.oh-my-zsh\"\nZSH_THEME=\"robbyrussell\"\nplugins=(git)\nsource $ZSH/oh-my-zsh.sh\n";
inline const std::string kFishVariables =
    "# This file contains fish universal variable definitions.\n# VERSION: 3.0\nSETUVAR __fish_initialized:3400\n";

inline AgentEvent permissionEvent(AgentKind agent, std::optional<std::string> command) {
    AgentEvent event;
    event.agent = agent;
    event.sessionId = "s1";
    event.kind = EventKind::permissionRequested;
    event.detail = std::move(command);
    event.needsDecision = true;
    event.decisionType = DecisionType::permission;
    return event;
}

}  // namespace quillaro::testing
