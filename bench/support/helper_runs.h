// Running a program as an agent runs the hook helper, for the benchmarks:
// one spawn with its standard input given and its output discarded, timed
// from the spawn to its exit; and the figures taken from such runs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillaro::bench {

struct Program {
    std::vector<std::string> argv;
    std::vector<std::string> environment;

    std::vector<char*> arguments() { return pointers(argv); }
    std::vector<char*> environmentEntries() { return pointers(environment); }

private:
    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (auto& text : texts) result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }
};

// What a hook inherits from Claude Code started in an editor's terminal of a
// desktop session: the shell's, the desktop's, the editor's and the agent's
// own variables, a token among them.
inline std::vector<std::string> agentEnvironment() {
    return {"PATH=/home/ada/.nvm/versions/node/v22.11.0/bin:/usr/local/bin:/usr/bin:/bin",
            "HOME=/home/ada",
            "USER=ada",
            "LOGNAME=ada",
            "SHELL=/bin/bash",
            "SHLVL=2",
            "PWD=/home/ada/src/shop",
            "OLDPWD=/home/ada",
            "LANG=en_US.UTF-8",
            "TERM=xterm-256color",
            "COLORTERM=truecolor",
            "TERM_PROGRAM=vscode",
            "EDITOR=nvim",
            "LESS=-R",
            "LESSOPEN=| /usr/bin/lesspipe %s",
            "LS_COLORS=rs=0:di=01;34:ln=01;36:mh=00:pi=40;33:so=01;35:do=01;35:bd=40;33;01:*.tar=01;31",
            "XDG_RUNTIME_DIR=/run/user/1000",
            "XDG_DATA_DIRS=/usr/share/gnome:/usr/local/share:/usr/share",
            "XDG_SESSION_TYPE=wayland",
            "XDG_CURRENT_DESKTOP=GNOME",
            "DISPLAY=:0",
            "WAYLAND_DISPLAY=wayland-0",
            "XAUTHORITY=/run/user/1000/.mutter-Xwaylandauth.1",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
            "SSH_AUTH_SOCK=/run/user/1000/keyring/ssh",
            "NVM_DIR=/home/ada/.nvm",
            "GIT_ASKPASS=/usr/share/code/resources/app/extensions/git/dist/askpass.sh",
            "VSCODE_GIT_IPC_HANDLE=/run/user/1000/vscode-git-1.sock",
            "GITHUB_TOKEN=ghp_000000000000000000000000000000000000",
            "CLAUDECODE=1",
            "CLAUDE_CODE_ENTRYPOINT=cli",
            "CLAUDE_PROJECT_DIR=/home/ada/src/shop"};
}

// The helper as Claude Code runs it for `event`, with its state below `home`.
inline Program claudeHelper(const std::string& home, const std::string& event) {
    std::vector<std::string> environment = agentEnvironment();
    environment.push_back("QUILLARO_HOME=" + home);
    return {{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event", event}, environment};
}

// The yardstick: /bin/true spawned as the helper is, in the same environment.
inline Program trueBeside(const Program& helper) { return {{"/bin/true"}, helper.environment}; }

// Starts the program with `input` on its standard input and its output
// discarded; its process id, or -1 when it could not start.
inline pid_t spawnWithInput(Program program, const std::string& input) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = program.arguments(), env = program.environmentEntries();
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (pid > 0) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    return pid;
}

// Starts the program with no input and its output in the file `output`; its
// process id, or -1 when it could not start.
inline pid_t spawnToFile(Program program, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args = program.arguments(), env = program.environmentEntries();
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// One run of a program: its time from the spawn to its exit, and the page
// faults it took (each costs tens of microseconds on a virtual machine).
struct Run {
    double micros = 0;
    double minorFaults = 0;
};

// Spawns the program with `input` on standard input and output discarded,
// and waits for it; absent when it could not run or did not exit with
// `expectedExit`.
inline std::optional<Run> measureRun(Program program, const std::string& input, int expectedExit = 0) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnWithInput(std::move(program), input);
    if (pid < 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expectedExit)
        return std::nullopt;
    return Run{std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count(),
               static_cast<double>(usage.ru_minflt)};
}

// The run's time in microseconds, as measureRun() gives it.
inline std::optional<double> timeRun(Program program, const std::string& input, int expectedExit = 0) {
    auto run = measureRun(std::move(program), input, expectedExit);
    return run ? std::optional<double>(run->micros) : std::nullopt;
}

// The sample below which `fraction` of the samples lie (0.5: the median).
inline double percentile(const std::vector<double>& of, double fraction) {
    if (of.empty()) return 0;
    std::vector<double> samples(of.begin(), of.end());
    auto at = samples.begin() +
              static_cast<std::ptrdiff_t>(std::min(samples.size() - 1, static_cast<size_t>(fraction * samples.size())));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

}  // namespace quillaro::bench
