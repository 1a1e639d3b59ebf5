// One of our programs running over a real user's history, for the
// benchmarks: a temporary home folder that holds the 500 saved chats (see
// full_history.h) or another history, the program started over it, and what
// it costs as the kernel counts it. The program is ended and the folder removed when done.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/activity_log.h"
#include "core/model/quillaro_paths.h"
#include "core/model/session_persistence.h"
#include "support/full_history.h"
#include "support/helper_runs.h"

namespace quillaro::bench {

// What the scheduler counted for each thread of a process.
struct Scheduled {
    struct Counts {
        double cpuSeconds = 0;
        double runs = 0;  // each a wake-up, or a turn after being preempted
    };
    std::map<long, Counts> threads;

    Counts total() const {
        Counts sum;
        for (const auto& [tid, counts] : threads) sum.cpuSeconds += counts.cpuSeconds, sum.runs += counts.runs;
        return sum;
    }
    // What was counted since `before`, thread by thread. A thread that ended
    // meanwhile takes its whole count out of the total (after a burst of work
    // the difference of two totals can come out negative), so it drops out
    // here; one that started meanwhile counts from zero.
    Counts since(const Scheduled& before) const {
        Counts sum;
        for (const auto& [tid, counts] : threads) {
            const auto earlier = before.threads.find(tid);
            const Counts start = earlier == before.threads.end() ? Counts{} : earlier->second;
            sum.cpuSeconds += counts.cpuSeconds - start.cpuSeconds;
            sum.runs += counts.runs - start.runs;
        }
        return sum;
    }
};

class HistoryProgram {
public:
    // The history's chats in "sessions.json", and `activity` (oldest first)
    // in "activity.jsonl".
    explicit HistoryProgram(const std::vector<Session>& history = fullHistory(SystemClock::shared().now()),
                            const std::vector<ActivityRecord>& activity = {}) {
        char pattern[] = "/tmp/qv-bench-XXXXXX";
        home_ = ::mkdtemp(pattern);
        saved_ = paths().ensureDirectories().ok();
        if (saved_) SessionPersistence(paths().sessionsFile()).save(history);
        if (saved_ && !activity.empty()) {
            ActivityLog log(paths().activityFile(), activity.size());
            for (const ActivityRecord& record : activity) log.append(record);
            log.flush();
        }
    }
    ~HistoryProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(home_);
    }
    HistoryProgram(const HistoryProgram&) = delete;
    HistoryProgram& operator=(const HistoryProgram&) = delete;

    // Whether the home holds the history.
    bool saved() const { return saved_; }
    const std::filesystem::path& home() const { return home_; }
    QuillaroPaths paths() const { return QuillaroPaths(home_); }
    pid_t pid() const { return pid_; }

    // Starts the program, its output in the file `output`; whether it started.
    bool start(Program program, const std::filesystem::path& output) {
        pid_ = spawnToFile(std::move(program), output.string());
        return pid_ > 0;
    }

    // The time its threads have run and how often they were put on a
    // processor: the scheduler's own counts, where the user and system times
    // of /proc/<pid>/stat only sample whole clock ticks.
    Scheduled scheduled() const {
        Scheduled counted;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task", error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double onCpu = 0, waiting = 0, runs = 0;
            if (schedstat >> onCpu >> waiting >> runs)
                counted.threads[std::stol(task.path().filename().string())] = {onCpu / 1e9, runs};
        }
        return counted;
    }
    // The page faults it took so far that needed no reading from disk
    // (field 10 of /proc/<pid>/stat), or -1.
    double minorFaults() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return -1;
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 10 && fields >> field; ++i)
            if (i == 10) return std::strtod(field.c_str(), nullptr);
        return -1;
    }
    // A line of /proc/<pid>/status in MiB ("VmRSS", "VmHWM"), or -1.
    double statusMiB(const std::string& name) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(name + ":")) return std::strtod(line.c_str() + name.size() + 1, nullptr) / 1024;
        return -1;
    }

private:
    std::filesystem::path home_;
    pid_t pid_ = -1;
    bool saved_ = false;
};

}  // namespace quillaro::bench
