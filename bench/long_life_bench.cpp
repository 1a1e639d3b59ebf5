// A long day of use compressed: the service host over 50 Claude Code chats
// already at their timeline limit and a full activity log, answering
// thousands of real `quillaro-hook` calls (turns of prompts, tools and
// stops, four helpers at a time, each Stop held until the chat's next
// prompt), with a helper killed while its request is held every tenth turn
// and the socket deleted five times along the way.
// What the host holds is read after three turns of every chat, the socket
// deleted once (the first time, the host writes its settings and
// connections files again), and again at the end, each time once its saves
// have settled and with the last Stop of every chat held:
// - its resident memory (target: at most 8 MiB more),
// - its open descriptors and its threads (target: at most 4 more, a held
//   connection or two still closing; a leak per killed helper is hundreds),
// - its state files, their number and their bytes (target: no new file, at
//   most 10 % more bytes: the chats and the log are full from the start).
// QV_LONG_LIFE_CALLS sets the number of calls (default 6,000, a minute or
// so); QV_LONG_LIFE_CALLS=60000 is about an hour of use of 50 busy chats.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/model/activity_log.h"
#include "support/agent_samples.h"
#include "support/full_history.h"
#include "support/helper_runs.h"
#include "support/history_host.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr int kChats = 50;
constexpr int kDefaultCalls = 6000;
constexpr int kSocketDeletions = 5;
constexpr int kHeldEvery = 10;  // turns
constexpr size_t kParallel = 4;
// Rounds of a turn of every chat before the start is read: the host's
// allocator has settled by then.
constexpr int kWarmUpRounds = 3;
// A held connection may still be closing when a figure is read.
constexpr double kHeldInFlight = 4;
constexpr size_t kActivityRecords = 3000;
// The host saves 1.5 s after the last change; what it holds is read after that.
constexpr double kSettleSeconds = 3;
constexpr double kMemoryGrowthMiB = 8;
constexpr double kStateGrowth = 0.10;

// The chats: the history's Claude Code ones, at their timeline limit.
std::vector<Session> claudeChats() {
    std::vector<Session> chats;
    for (Session& chat : bench::fullHistory(SystemClock::shared().now()))
        if (chat.key.agent == AgentKind::claude && chats.size() < size_t(kChats)) chats.push_back(std::move(chat));
    return chats;
}

// A full activity log made of the chats' own items.
std::vector<ActivityRecord> activityOf(const std::vector<Session>& chats) {
    std::vector<ActivityRecord> records;
    for (size_t j = 0; records.size() < kActivityRecords; ++j)
        for (const Session& chat : chats) {
            const TimelineItem& item = chat.timeline[j % chat.timeline.size()];
            records.push_back({UUID::random(), item.time, chat.key.agent, chat.key.id, chat.projectPath, item.kind,
                               std::string(item.text()), item.detail() ? std::optional<std::string>(*item.detail())
                                                                     : std::nullopt});
        }
    return records;
}

// What the host holds at one moment.
struct Holding {
    double rssMiB = 0;
    double descriptors = 0;
    double threads = 0;
    double stateFiles = 0;
    double stateKiB = 0;
};

double entries(const fs::path& folder) {
    std::error_code error;
    double count = 0;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) ++count;
    return count;
}

Holding holding(const bench::HistoryHost& host) {
    Holding now;
    const fs::path process = "/proc/" + std::to_string(host.pid());
    now.rssMiB = host.statusMiB("VmRSS");
    now.descriptors = entries(process / "fd");
    now.threads = entries(process / "task");
    std::error_code error;
    for (fs::recursive_directory_iterator entry(host.paths().appSupport(), error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file(error)) continue;
        ++now.stateFiles;
        now.stateKiB += double(entry->file_size(error)) / 1024;
    }
    return now;
}

// The helpers under way, at most kParallel at a time, and how they ended.
class Helpers {
public:
    explicit Helpers(pid_t host) : host_(host) {}

    void run(const bench::Program& helper, const std::string& payload) {
        while (running_.size() >= kParallel) reapOne();
        const pid_t pid = bench::spawnWithInput(helper, payload);
        if (pid < 0) ++failed_;
        else running_.insert(pid);
        ++calls_;
    }
    // A helper that the host holds until the chat's next prompt lets it go
    // (a Stop, while the user may still reply): it runs beside the others.
    void park(const bench::Program& helper, const std::string& payload) {
        const pid_t pid = bench::spawnWithInput(helper, payload);
        if (pid < 0) ++failed_;
        else parked_.insert(pid);
        ++calls_;
    }
    // Waits for the helpers under way, not for those parked.
    void drain() {
        while (!running_.empty()) reapOne();
    }
    // Ends the helpers still parked, as an agent quits while held.
    void killParked() {
        for (pid_t pid : parked_) ::kill(pid, SIGKILL);
        while (!parked_.empty()) {
            const pid_t pid = ::waitpid(-1, nullptr, 0);
            if (pid < 0) break;
            parked_.erase(pid);
        }
    }
    // A helper whose request the host holds, killed once the host shows it.
    void killWhileHeld(const bench::Program& helper, const std::string& payload, const fs::path& hostOutput) {
        const size_t before = heldShown(hostOutput);
        const pid_t pid = bench::spawnWithInput(helper, payload);
        ++calls_;
        if (pid < 0) {
            ++failed_;
            return;
        }
        bool shown = false;
        for (int waited = 0; waited < 10000 && !(shown = heldShown(hostOutput) > before); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (shown) ++killedHeld_;
        else ++failed_;
    }

    int calls() const { return calls_; }
    int failed() const { return failed_; }
    int killedHeld() const { return killedHeld_; }
    bool hostGone() const { return hostGone_; }

private:
    // The permission requests the host has shown so far.
    static size_t heldShown(const fs::path& hostOutput) {
        std::ifstream output(hostOutput);
        size_t count = 0;
        for (std::string line; std::getline(output, line);)
            if (line.find(R"("alert":"needsPermission")") != std::string::npos) ++count;
        return count;
    }
    void reapOne() {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid == host_) hostGone_ = true;
        if (running_.erase(pid) == 0 && parked_.erase(pid) == 0) return;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed_;
    }

    pid_t host_;
    std::set<pid_t> running_, parked_;
    int calls_ = 0, failed_ = 0, killedHeld_ = 0;
    bool hostGone_ = false;
};

// The payloads of one turn of a chat, as Claude Code sends them: the
// prompt (which lets the previous turn's Stop go), the tools, the Stop.
struct Turn {
    std::vector<std::pair<std::string, std::string>> calls;  // event, payload
    std::string stop;
    std::string permission;  // a PermissionRequest's
};

Turn turnOf(const std::string& session) {
    Turn turn;
    for (const char* event : {"UserPromptSubmit", "PreToolUse", "PostToolUse", "PreToolUse", "PostToolUse"})
        turn.calls.push_back({event, bench::samplePayload("claude", std::string(event) + ".json", session)});
    turn.stop = bench::samplePayload("claude", "Stop.json", session);
    turn.permission = bench::samplePayload("claude", "PermissionRequest.json", session);
    return turn;
}

int callsWanted() {
    const char* set = std::getenv("QV_LONG_LIFE_CALLS");
    const int wanted = set ? std::atoi(set) : kDefaultCalls;
    return wanted > 0 ? wanted : kDefaultCalls;
}

// Deletes the socket and waits until the host has made it again; the
// seconds that took, or a negative number when it did not come back.
double deleteSocket(const bench::HistoryHost& host) {
    const fs::path socket = host.paths().socketPath();
    std::error_code ignored;
    fs::remove(socket, ignored);
    const auto start = std::chrono::steady_clock::now();
    for (int waited = 0; waited < 20000; ++waited) {
        if (fs::exists(socket, ignored)) return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

void BM_LongLife(benchmark::State& state) {
    const std::vector<Session> chats = claudeChats();
    bench::HistoryHost host(chats, activityOf(chats));
    if (!host.ready()) return state.SkipWithError("quillaro-service-host did not start");
    ::signal(SIGPIPE, SIG_IGN);
    // The helper looks for the agent among its ancestors, as under Claude Code.
    ::prctl(PR_SET_NAME, "claude");
    std::vector<Turn> turns;
    for (const Session& chat : chats) turns.push_back(turnOf(chat.key.id));
    if (turns.front().permission.empty()) return state.SkipWithError("the agents' sample payloads are missing");
    const auto helperFor = [&](const std::string& event) { return bench::claudeHelper(host.home().string(), event); };
    const bench::Program held = helperFor("PermissionRequest"), stop = helperFor("Stop");

    const int wanted = callsWanted();
    Holding start, end;
    double socketBackMax = 0;
    int deletions = 0;
    Helpers helpers(host.pid());
    for (auto _ : state) {
        for (int round = 0, turnCount = 0; helpers.calls() < wanted && !helpers.hostGone(); ++round) {
            for (const Turn& turn : turns) {
                for (const auto& [event, payload] : turn.calls) helpers.run(helperFor(event), payload);
                if (++turnCount % kHeldEvery == 0) helpers.killWhileHeld(held, turn.permission, host.outputFile());
                helpers.park(stop, turn.stop);
            }
            helpers.drain();
            // The socket goes at the end of the first round, then at even
            // steps of the run.
            if (deletions < kSocketDeletions &&
                (round == 0 || helpers.calls() >= deletions * wanted / kSocketDeletions)) {
                const double back = deleteSocket(host);
                socketBackMax = back < 0 ? back : std::max(socketBackMax, back);
                ++deletions;
                if (back < 0) break;
            }
            if (round == kWarmUpRounds - 1) {
                std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
                start = holding(host);
            }
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
        end = holding(host);
        helpers.killParked();
    }
    if (helpers.hostGone()) return state.SkipWithError("quillaro-service-host ended during the run");
    if (socketBackMax < 0) return state.SkipWithError("the host did not make its socket again");

    state.counters["calls"] = helpers.calls();
    state.counters["failed_calls"] = helpers.failed();
    state.counters["killed_while_held"] = helpers.killedHeld();
    state.counters["socket_deletions"] = deletions;
    state.counters["socket_back_max_ms"] = socketBackMax * 1000;
    state.counters["rss_start_mib"] = start.rssMiB;
    state.counters["rss_end_mib"] = end.rssMiB;
    state.counters["fds_start"] = start.descriptors;
    state.counters["fds_end"] = end.descriptors;
    state.counters["threads_start"] = start.threads;
    state.counters["threads_end"] = end.threads;
    state.counters["state_files_start"] = start.stateFiles;
    state.counters["state_files_end"] = end.stateFiles;
    state.counters["state_kib_start"] = start.stateKiB;
    state.counters["state_kib_end"] = end.stateKiB;
    const bool met = end.rssMiB - start.rssMiB <= kMemoryGrowthMiB &&
                     end.descriptors <= start.descriptors + kHeldInFlight &&
                     end.threads <= start.threads + kHeldInFlight && end.stateFiles <= start.stateFiles &&
                     end.stateKiB <= start.stateKiB * (1 + kStateGrowth) && helpers.failed() == 0;
    char label[200];
    std::snprintf(label, sizeof label,
                  "RSS %+.1f MiB (<= %.0f), fds %+.0f, threads %+.0f (<= %.0f), state files %+.0f, %+.0f KiB (<= %.0f %%)%s",
                  end.rssMiB - start.rssMiB, kMemoryGrowthMiB, end.descriptors - start.descriptors,
                  end.threads - start.threads, kHeldInFlight, end.stateFiles - start.stateFiles,
                  end.stateKiB - start.stateKiB, kStateGrowth * 100, met ? "" : " MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_LongLife)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quillaro
