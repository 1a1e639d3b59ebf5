// The session store and the service's timers with a real user's history:
// 500 saved chats of 200 timeline items each (see support/full_history.h).
// - What one copy of the whole store costs, what its shared records cost,
//   and one tick of each watcher over the history; each tick's share of one
//   core at its interval.
// - How long a change to one chat waits while another thread takes
//   snapshots and runs the watchers' ticks back to back: the store's lock is
//   never held while a timeline is copied, so the worst wait stays far below
//   one copy of the history.
// - The service host itself holding the history: its whole use of the CPU
//   while idle (target under 1 % of one core), its resident memory as the
//   process holds it (target under 100 MiB), its start until it is ready
//   (target 200 ms) with its peak memory by then, and the helper's round
//   trip against it while its timers run (median under 1.0x spawning
//   /bin/true, 99th percentile at most 5 ms and at most 1.2x that of
//   /bin/true).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/model/quillaro_paths.h"
#include "core/model/session_persistence.h"
#include "core/model/session_store.h"
#include "core/service/process_watcher.h"
#include "core/service/question_poller.h"
#include "core/service/quillaro_service.h"
#include "core/service/service_event.h"
#include "core/service/turn_watcher.h"
#include "support/agent_samples.h"
#include "support/full_history.h"
#include "support/helper_runs.h"
#include "support/history_host.h"
#include "support/history_program.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr double kIdleSeconds = 20;
// The start's own work settles first: the chats of editors that do not run
// end at once, and their save follows 1.5 s later.
constexpr double kSettleSeconds = 5;
constexpr double kRoundTripRatioTarget = 1.0;
constexpr double kRoundTripP99RatioTarget = 1.2;
constexpr double kRoundTripP99Limit = 5000;

fs::path temporaryFolder() {
    char pattern[] = "/tmp/qv-bench-XXXXXX";
    return ::mkdtemp(pattern);
}

// The history restored into a store, as the service restores it; the agents'
// files would lie below an empty home folder.
struct HistoryStore {
    HistoryStore() { store.restore(bench::fullHistory(clock.now())); }
    ~HistoryStore() { fs::remove_all(home); }

    ManualClock clock;
    SessionStore store{clock};
    fs::path home = temporaryFolder();
};

void setHistoryCounters(benchmark::State& state) {
    state.counters["chats"] = bench::kHistoryChats;
    state.counters["items_each"] = bench::kHistoryItems;
}

void BM_SnapshotOfHistory(benchmark::State& state) {
    HistoryStore history;
    for (auto _ : state) benchmark::DoNotOptimize(history.store.snapshot());
    setHistoryCounters(state);
}
BENCHMARK(BM_SnapshotOfHistory)->Unit(benchmark::kMillisecond);

// What the watchers and the service take instead: the shared records.
void BM_SharedChatsOfHistory(benchmark::State& state) {
    HistoryStore history;
    for (auto _ : state) benchmark::DoNotOptimize(history.store.chats());
    setHistoryCounters(state);
}
BENCHMARK(BM_SharedChatsOfHistory)->Unit(benchmark::kMicrosecond);

// Runs `tick` and sets its share of one core when it runs every `interval` seconds.
template <typename Tick>
void measureTick(benchmark::State& state, double interval, Tick tick) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_pct"] = seconds / static_cast<double>(state.iterations()) / interval * 100;
    setHistoryCounters(state);
}

void BM_TurnCheckOverHistory(benchmark::State& state) {
    HistoryStore history;
    ChatReads reads("bench.reads");
    TurnWatcher watcher(history.store, history.clock, history.home, reads);
    measureTick(state, QuillaroService::turnCheckInterval, [&] {
        watcher.checkInterrupted();
        reads.waitForQueued();
    });
}
BENCHMARK(BM_TurnCheckOverHistory)->Unit(benchmark::kMillisecond);

void BM_ProcessCheckOverHistory(benchmark::State& state) {
    HistoryStore history;
    ProcessWatcher watcher(history.store, [](const UUID&, const Decision&) { return false; }, history.clock);
    measureTick(state, QuillaroService::processCheckInterval, [&] { watcher.checkProcesses(); });
}
BENCHMARK(BM_ProcessCheckOverHistory)->Unit(benchmark::kMillisecond);

void BM_QuestionPollOverHistory(benchmark::State& state) {
    HistoryStore history;
    ChatReads reads("bench.reads");
    QuestionPoller poller(history.store, history.clock, history.home, reads, [](const Alert&) {});
    measureTick(state, QuillaroService::questionPollInterval, [&] {
        poller.checkAntigravityApprovals(1.5);
        poller.checkCursorQuestions(1.0);
        reads.waitForQueued();
    });
}
BENCHMARK(BM_QuestionPollOverHistory)->Unit(benchmark::kMillisecond);

// One tool finishing in a chat of the history, while another thread takes
// whole snapshots (as the application's refresh does) and runs the three
// watchers' ticks, back to back. The time of each change is what a hook
// call spends in the store.
void BM_ChangeWhileWatching(benchmark::State& state) {
    HistoryStore history;
    SessionStore& store = history.store;
    ChatReads reads("bench.reads");
    TurnWatcher turns(store, history.clock, history.home, reads);
    ProcessWatcher processes(store, [](const UUID&, const Decision&) { return false; }, history.clock);
    QuestionPoller poller(store, history.clock, history.home, reads, [](const Alert&) {});
    std::atomic<bool> done{false};
    std::atomic<long> rounds{0};
    std::thread watching([&] {
        while (!done) {
            benchmark::DoNotOptimize(store.snapshot());
            turns.checkInterrupted();
            processes.checkProcesses();
            poller.checkAntigravityApprovals(1.5);
            poller.checkCursorQuestions(1.0);
            reads.waitForQueued();
            ++rounds;
        }
    });
    AgentEvent event = serviceEvent(bench::historyKey(0), EventKind::toolFinished, history.clock.now(), "Ran make");
    event.toolName = "Bash";
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        store.apply(event);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    done = true;
    watching.join();
    state.counters["median_us"] = bench::percentile(micros, 0.5);
    state.counters["p99_us"] = bench::percentile(micros, 0.99);
    state.counters["max_us"] = bench::percentile(micros, 1);
    state.counters["watch_rounds"] = static_cast<double>(rounds);
    setHistoryCounters(state);
}
BENCHMARK(BM_ChangeWhileWatching)->Iterations(200000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The host started over the history until it prints "ready": the history
// read, restored and the hook server listening.
void BM_ServiceHostStartWithHistory(benchmark::State& state) {
    std::vector<double> cpu, peak, faults;
    for (auto _ : state) {
        bench::HistoryHost host;
        if (!host.ready()) return state.SkipWithError("quillaro-service-host did not start");
        state.SetIterationTime(host.startSeconds());
        cpu.push_back(host.startCpuSeconds() * 1000);
        peak.push_back(host.startPeakMiB());
        faults.push_back(host.startFaults());
    }
    state.counters["cpu_ms"] = bench::percentile(cpu, 0.5);
    state.counters["peak_rss_mib"] = bench::percentile(peak, 0.5);
    state.counters["page_faults"] = bench::percentile(faults, 0.5);
    setHistoryCounters(state);
}
BENCHMARK(BM_ServiceHostStartWithHistory)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ServiceHostIdleWithHistory(benchmark::State& state) {
    bench::HistoryHost host;
    if (!host.ready()) {
        state.SkipWithError("quillaro-service-host did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    double share = 0, wakeups = 0;
    for (auto _ : state) {
        const auto before = host.scheduled();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto counted = host.scheduled().since(before);
        share = counted.cpuSeconds / wall * 100;
        wakeups = counted.runs / wall;
    }
    state.counters["core_pct"] = share;
    state.counters["wakeups_s"] = wakeups;
    state.counters["rss_mib"] = host.statusMiB("VmRSS");
    state.counters["peak_rss_mib"] = host.statusMiB("VmHWM");
    setHistoryCounters(state);
    char label[96];
    std::snprintf(label, sizeof label, "%.2f %% of a core idle (target < 1 %%)%s", share, share < 1 ? "" : " MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_ServiceHostIdleWithHistory)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A tool finishing in a chat of the history, as Claude Code recorded it: the
// helper runs as Claude Code runs it, in its environment, paired with
// spawning /bin/true in the same environment in alternating order.
void BM_HelperRoundTripWithHistory(benchmark::State& state) {
    bench::HistoryHost host;
    if (!host.ready()) {
        state.SkipWithError("quillaro-service-host did not start");
        return;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // The helper looks for the agent among its ancestors, as under Claude Code.
    ::prctl(PR_SET_NAME, "claude");
    const std::string payload = bench::samplePayload("claude", "PostToolUse.json", bench::historyKey(0).id);
    if (payload.empty()) return state.SkipWithError("the recorded PostToolUse could not be read");
    const bench::Program helper = bench::claudeHelper(host.home().string(), "PostToolUse");
    const bench::Program yardstick = bench::trueBeside(helper);
    std::vector<double> helperMicros, trueMicros, ratios, helperFaults, trueFaults;
    for (auto* figures : {&helperMicros, &trueMicros, &ratios, &helperFaults, &trueFaults})
        figures->reserve(size_t(state.max_iterations));
    bool helperFirst = true;
    const bench::Scheduled before = host.scheduled();
    for (auto _ : state) {
        std::optional<bench::Run> ofHelper, ofTrue;
        if (helperFirst) ofHelper = bench::measureRun(helper, payload);
        ofTrue = bench::measureRun(yardstick, payload);
        if (!helperFirst) ofHelper = bench::measureRun(helper, payload);
        helperFirst = !helperFirst;
        if (!ofHelper || !ofTrue) {
            state.SkipWithError(ofHelper ? "/bin/true failed" : "quillaro-hook failed");
            return;
        }
        helperMicros.push_back(ofHelper->micros);
        trueMicros.push_back(ofTrue->micros);
        ratios.push_back(ofHelper->micros / ofTrue->micros);
        helperFaults.push_back(ofHelper->minorFaults);
        trueFaults.push_back(ofTrue->minorFaults);
    }
    // How often the host's threads were put on a processor per call, its
    // timers and saves included: each wake-up on a call's way costs the
    // most on an idle machine, whose processors sleep.
    const bench::Scheduled::Counts hostCounts = host.scheduled().since(before);
    state.counters["host_runs_per_call"] = hostCounts.runs / static_cast<double>(state.iterations());
    state.counters["host_cpu_us_per_call"] = hostCounts.cpuSeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["helper_faults"] = bench::percentile(helperFaults, 0.5);
    state.counters["true_faults"] = bench::percentile(trueFaults, 0.5);
    const double ratio = bench::percentile(ratios, 0.5);
    const double p99 = bench::percentile(helperMicros, 0.99);
    const double trueP99 = bench::percentile(trueMicros, 0.99);
    state.counters["helper_us"] = bench::percentile(helperMicros, 0.5);
    state.counters["p99_us"] = p99;
    state.counters["true_p99_us"] = trueP99;
    state.counters["max_us"] = bench::percentile(helperMicros, 1);
    state.counters["ratio"] = ratio;
    setHistoryCounters(state);
    char label[128];
    std::snprintf(label, sizeof label, "%.2fx /bin/true (target < %.1fx), p99 %.2f ms, %.2fx /bin/true's%s", ratio,
                  kRoundTripRatioTarget, p99 / 1000, p99 / trueP99,
                  ratio < kRoundTripRatioTarget && p99 <= kRoundTripP99Limit && p99 <= kRoundTripP99RatioTarget * trueP99
                      ? ""
                      : " MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_HelperRoundTripWithHistory)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillaro
