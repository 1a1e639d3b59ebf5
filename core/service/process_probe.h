// ProcessProbe: what the system asks about other processes: whether an
// agent's process is alive and really that agent, whether its turn may be
// stopped by a signal, whether an editor runs, which process above the hook
// helper is the agent, which application hosts it and whether it runs
// headless. Facts come from /proc and are read anew on every call; the one
// cached fact is keyed by process id and start time, so a reused id never
// inherits an answer. Every function may be called from any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/agent_kind.h"

namespace quillaro {

struct ProcessProbe {
    // What "/proc/<pid>/stat" tells: the name, the parent and the start time.
    struct Stat {
        std::string name;  // comm
        pid_t parent = 0;
        uint64_t startTime = 0;
    };
    // The text of a stat file as the kernel writes it; absent when it is not one.
    static std::optional<Stat> parseStat(std::string_view text);
    // The arguments in the text of a "cmdline" file, bad bytes made U+FFFD.
    static std::vector<std::string> parseArguments(std::string_view area);

    // The process exists (also when it belongs to another user).
    static bool isAlive(pid_t pid);
    // The process exists and its executable, argv[0] or name is the agent's.
    static bool isRunning(pid_t pid, AgentKind agent);
    // A stop signal to this process may be used to end the agent's turn.
    // The answer is kept for as long as the process lives.
    static bool canInterrupt(pid_t pid, AgentKind agent);
    // How many answers of canInterrupt are kept: once they are many, only
    // those of processes still alive.
    static size_t keptInterruptAnswers();
    // Whether the system may stop the agent's program: Claude Code and Codex.
    static bool canStop(AgentKind agent);
    // For Cursor and Antigravity: whether their editor application runs;
    // absent for the agents without one.
    static std::optional<bool> editorRunning(AgentKind agent);
    // The Codex desktop application does not exist for Linux: always false.
    static bool codexAppRunning();

    static std::optional<pid_t> parent(pid_t pid);
    // The kernel's short name of the process (comm, at most 15 bytes).
    static std::optional<std::string> name(pid_t pid);
    // The executable's full path.
    static std::optional<std::string> path(pid_t pid);
    // The command-line arguments, the program name first; empty for a
    // process without any (a kernel thread, a zombie).
    static std::optional<std::vector<std::string>> arguments(pid_t pid);
    // Start time in clock ticks after boot (field 22 of stat).
    static std::optional<uint64_t> startTime(pid_t pid);
    static std::vector<pid_t> allProcessIds();

    // Whether any process of this user is the agent's.
    static bool anyRunning(AgentKind agent);
    // Whether the process is the agent, judged by the base names of its
    // executable and argv[0] and by its short name.
    static bool isAgent(pid_t pid, AgentKind agent);

    // The nearest ancestor (never `pid` itself) that is the agent, looking
    // at most `maxSteps` parents up; the walk ends at process 1.
    static std::optional<pid_t> agentAncestor(pid_t pid, AgentKind agent, int maxSteps);

    // The desktop-entry id of the nearest ancestor of the agent's process
    // whose executable belongs to a known application.
    static std::optional<std::string> hostBundleId(pid_t agentPid, int maxSteps);

    // The agent's process runs without its interactive interface.
    static bool isHeadless(pid_t pid, AgentKind agent);
    // The same rule on arguments with the program name already left out.
    static bool isHeadless(const std::vector<std::string>& arguments, AgentKind agent);
};

}  // namespace quillaro
