// Running other programs: an absolute executable with an argument vector,
// never through a shell. The child leads its own process group, starts with
// default signal handling and the descriptor limit this process was started
// with, and reads its input from the null device; its
// output pipes are drained while it runs, and only the child itself is
// reaped (never "any child"). Of each output stream only the last
// `outputLimit` bytes are kept, so a child that writes without end costs a
// bounded amount of memory and is never blocked on a full pipe.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace quillaro {

struct ChildProcessSpec {
    enum class Output {
        discard,   // standard output and error go to the null device
        separate,  // each to its own pipe
        merged,    // both into one pipe, read as standard output
    };

    std::filesystem::path executable;    // absolute
    std::vector<std::string> arguments;  // after the program name
    std::optional<std::filesystem::path> workingDirectory;
    // "NAME=value" entries; absent: this process's own environment.
    std::optional<std::vector<std::string>> environment;
    Output output = Output::separate;
    // The most kept of each stream: its end, where a program says why it
    // stopped. Far above what the callers read (a status, an error message).
    size_t outputLimit = size_t(1) << 20;
};

struct ChildExit {
    std::optional<int> exitStatus;  // absent when a signal ended it or it could not be reaped
    std::optional<int> signal;
    bool timedOut = false;
    std::string standardOutput;
    std::string standardError;
    bool outputCut = false;  // a stream passed the limit: only its end is kept

    bool succeeded() const { return exitStatus == 0 && !timedOut; }
};

// Starts the child and waits for it, reading its output. After `timeoutSeconds`
// the child's process group is killed and the exit says timedOut. The error
// is the system's reason the program could not be started.
Result<ChildExit> runChild(const ChildProcessSpec& spec, std::optional<double> timeoutSeconds = std::nullopt);

// Starts the child and returns its process id at once; a background thread
// drains its output, reaps it and then calls `onExit`.
Result<pid_t> startChild(const ChildProcessSpec& spec, std::function<void(ChildExit)> onExit);

// Starts a program that runs on its own (an editor, a terminal, a settings
// window): input and output go to the null device, and its end is only reaped.
Result<pid_t> startProgram(const std::filesystem::path& executable, std::vector<std::string> arguments,
                           std::optional<std::filesystem::path> workingDirectory = std::nullopt);

// This process's environment as "NAME=value" entries, with `name` set to
// `value` (replacing any earlier entry of that name).
std::vector<std::string> environmentWith(std::string_view name, std::string_view value);

}  // namespace quillaro
