// What the gating of one shell command costs the service's connection thread:
// the text check, and for a read-only command the look at the files around
// it (repositories and toolchain files up to the root). "git status" deep in
// a repository with a submodule must stay far under a millisecond, so that a
// read-only command is still answered at once.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/gating/gating_policy.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A repository with a submodule, a toolchain file, and a folder five levels
// down; beside it a home with the user's configuration and shell start-up
// file, and a folder of programs.
class Workspace {
public:
    Workspace() {
        char folder[] = "/tmp/qv-bench-XXXXXX";
        top_ = ::mkdtemp(folder);
        root_ = top_ / "repo";
        write(top_ / "home/.gitconfig", "[user]\n\tname = Ada\n[filter \"lfs\"]\n\tclean = git-lfs clean -- %f\n"
                                        "\tprocess = git-lfs filter-process\n\trequired = true\n");
        // The shell's start-up file, as Debian's skeleton and a version manager leave it.
        write(top_ / "home/.bashrc",
              "case $- in\n    *i*) ;;\n      *) return;;\nesac\nHISTCONTROL=ignoreboth\nshopt -s histappend\n"
              "[ -x /usr/bin/lesspipe ] && eval \"$(SHELL=/bin/sh lesspipe)\"\n"
              "if [ -f ~/.bash_aliases ]; then\n    . ~/.bash_aliases\nfi\n"
              "if [ -f /usr/share/bash-completion/bash_completion ]; then\n"
              "    . /usr/share/bash-completion/bash_completion\nfi\n"
              "export NVM_DIR=\"$HOME/.nvm\"\n[ -s \"$NVM_DIR/nvm.sh\" ] && \\. \"$NVM_DIR/nvm.sh\"\n"
              ". \"$HOME/.cargo/env\"\n");
        for (const char* program : {"git", "cargo", "ls", "npm", "less"}) {
            write(top_ / "bin" / program, "#!/bin/sh\n");
            fs::permissions(top_ / "bin" / program, fs::perms::owner_exec, fs::perm_options::add);
        }
        const std::string config = "[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n"
                                   "[remote \"origin\"]\n\turl = git@example.com:x.git\n"
                                   "[branch \"main\"]\n\tremote = origin\n\tmerge = refs/heads/main\n";
        write(root_ / ".git/HEAD", "ref: refs/heads/main\n");
        write(root_ / ".git/config", config);
        for (const char* hook : {"pre-commit.sample", "pre-push.sample", "commit-msg.sample"})
            write(root_ / ".git/hooks" / hook, "#!/bin/sh\n");
        write(root_ / ".git/modules/lib/HEAD", "ref: refs/heads/main\n");
        write(root_ / ".git/modules/lib/config", config);
        write(root_ / "lib/.git", "gitdir: ../.git/modules/lib\n");
        write(root_ / ".gitmodules", "[submodule \"lib\"]\n\tpath = lib\n\turl = x\n");
        write(root_ / "rust-toolchain.toml", "[toolchain]\nchannel = \"stable\"\n");
        deep_ = root_ / "src/a/b/c/d";
        fs::create_directories(deep_);
    }
    ~Workspace() { fs::remove_all(top_); }
    std::string deep() const { return deep_.string(); }
    // As the helper passes an editor's terminal's: the variables the gating
    // knows, and the others whole but for secrets.
    AgentEnvironment environment() const {
        return {{"PATH", (top_ / "bin").string() + ":/usr/bin:/bin"},
                {"HOME", (top_ / "home").string()},
                {"GIT_CONFIG_NOSYSTEM", "1"},
                {"LESS", "-g -i -M -R -S -w -X -z-4"},
                {"LESSOPEN", "| /usr/bin/lesspipe %s"},
                {"PWD", ""},
                {"OLDPWD", ""},
                {"SHELL", "/bin/bash"},
                {"TERM", "xterm-256color"},
                {"COLORTERM", "truecolor"},
                {"LANG", "en_US.UTF-8"},
                {"USER", "ada"},
                {"EDITOR", "nvim"},
                {"SHLVL", "2"},
                {"LS_COLORS", "rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:bd=40;33;01:*.tar=01;31"},
                {"XDG_DATA_DIRS", "/usr/share/gnome:/usr/local/share:/usr/share"},
                {"SESSION_MANAGER", "local/ada:@/tmp/.ICE-unix/1820:unix/ada:/tmp/.ICE-unix/1820"},
                {"DBUS_SESSION_BUS_ADDRESS", "/run/user/1000/bus"},
                {"SSH_AUTH_SOCK", "/run/user/1000/keyring/ssh"},
                {"XAUTHORITY", "/run/user/1000/.mutter-Xwaylandauth.1"},
                {"NVM_DIR", (top_ / "home/.nvm").string()},
                {"GIT_ASKPASS", ""},
                {"VSCODE_GIT_ASKPASS_MAIN", ""}};
    }

private:
    fs::path top_;
    fs::path root_;
    fs::path deep_;
};

AgentEvent permission(std::string command) {
    AgentEvent event;
    event.agent = AgentKind::cursor;
    event.sessionId = "s";
    event.kind = EventKind::permissionRequested;
    event.detail = std::move(command);
    event.needsDecision = true;
    event.decisionType = DecisionType::permission;
    return event;
}

void verdict(benchmark::State& state, const char* command) {
    static const Workspace workspace;
    const GatingPolicy policy = GatingPolicy::defaults();
    const AgentEvent event = permission(command);
    const std::optional<std::string> folder = workspace.deep();
    const AgentEnvironment environment = workspace.environment();
    for (auto _ : state) benchmark::DoNotOptimize(policy.evaluate(event, folder, environment));
}

BENCHMARK_CAPTURE(verdict, git_status, "git status --short");
BENCHMARK_CAPTURE(verdict, cargo_version, "cargo --version");
BENCHMARK_CAPTURE(verdict, ls, "ls -la src/*.ts");
BENCHMARK_CAPTURE(verdict, not_read_only, "npm -v --no-version exec -c \"touch x\"");

}  // namespace
}  // namespace quillaro
