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

// The helper as Claude Code runs it for `event`, with its state below `home`.
inline Program claudeHelper(const std::string& home, const std::string& event) {
    return {{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event", event},
            {"QUILLARO_HOME=" + home, "PATH=/usr/bin:/bin"}};
}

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
