// The service host started over a history, for the benchmarks: its start
// until "ready" timed, and what it holds from then on.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/history_program.h"

namespace quillaro::bench {

// quillaro-service-host over a home folder that holds the history (the
// 500 saved chats unless given another) and the activity given, with the
// agents' files read below that folder too; ends it when done.
class HistoryHost {
public:
    explicit HistoryHost(const std::vector<Session>& history = fullHistory(SystemClock::shared().now()),
                         const std::vector<ActivityRecord>& activity = {})
        : program_(history, activity) {
        if (!program_.saved()) return;
        const std::string home = program_.home().string();
        const std::filesystem::path output = outputFile();
        if (!program_.start({{std::string(QV_BIN_DIR) + "/quillaro-service-host", "--home", home},
                             {"HOME=" + home, "PATH=/usr/bin:/bin"}},
                            output))
            return;
        // Ready once the hook server listens (the history restored before it).
        const auto start = std::chrono::steady_clock::now();
        for (int waited = 0; waited < 10000 && !ready_; ++waited) {
            std::ifstream printed(output);
            std::string line;
            ready_ = std::getline(printed, line) && line == "ready";
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        startSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        startCpuSeconds_ = program_.scheduled().total().cpuSeconds;
        startPeakMiB_ = program_.statusMiB("VmHWM");
        startFaults_ = program_.minorFaults();
    }

    bool ready() const { return ready_; }
    // From its spawn to its "ready" line, within a millisecond, and the
    // time its threads ran meanwhile (which a busy machine does not stretch).
    double startSeconds() const { return startSeconds_; }
    double startCpuSeconds() const { return startCpuSeconds_; }
    // Its peak resident size when ready: what reading the history took.
    double startPeakMiB() const { return startPeakMiB_; }
    // The page faults it took by then: on a virtual machine each costs far
    // more than on bare metal, so they are counted apart from the time.
    double startFaults() const { return startFaults_; }
    const std::filesystem::path& home() const { return program_.home(); }
    QuillaroPaths paths() const { return program_.paths(); }
    pid_t pid() const { return program_.pid(); }
    // Where its standard output goes: "ready", then a line for each alert.
    std::filesystem::path outputFile() const { return program_.home() / "host-output"; }
    Scheduled scheduled() const { return program_.scheduled(); }
    double statusMiB(const std::string& name) const { return program_.statusMiB(name); }

private:
    HistoryProgram program_;
    bool ready_ = false;
    double startSeconds_ = 0, startCpuSeconds_ = 0, startPeakMiB_ = 0, startFaults_ = 0;
};

}  // namespace quillaro::bench
