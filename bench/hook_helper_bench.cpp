// The hook helper's whole run as the agent pays for it: spawn quillaro-hook,
// hand it a fire-and-forget event on standard input and wait for it to exit.
// The yardstick is spawning /bin/true the same way: each iteration runs one
// pair, helper and /bin/true in alternating order, so the load of a busy
// machine falls on both alike, and the median of the pairs' ratios is set
// beside its target.
// - Round trip, a bare hook server answering: ratio under 1.0, median
//   never above 5 ms (the service holding a real history answers in
//   store_history_bench.cpp, held to 1.2).
// - No service (the secret is there, nothing listens), the safe answer:
//   ratio at most 1.0.
// - The helper's peak memory (peak_rss_kib) at most 4.5 MiB.
// Beside them, 100 helpers at once make ten calls each: none may be lost.
// The benchmark stands in for the agent: named "claude", it is the parent
// the helper looks for, as under Claude Code, so the helper's walk up the
// process tree does not depend on how deep the benchmark was started.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/helper_runs.h"
#include "support/listening_server.h"

namespace {

using namespace quillaro;
using bench::Program;
using bench::timeRun;

const std::string kPayload =
    R"({"session_id":"3f2b","cwd":"/home/user/project","hook_event_name":"SessionEnd","reason":"exit"})";
constexpr double kRoundTripRatioTarget = 1.0;
constexpr double kMedianMicrosLimit = 5000;
constexpr double kNoServiceRatioTarget = 1.0;
constexpr long kPeakKibTarget = 4608;

// The program's own peak resident size in KiB (its VmHWM, read when it is
// stopped on its way out), or -1. Not ru_maxrss: a child's ru_maxrss also
// counts the memory of the process that started it, here the benchmark's.
long peakKib(Program program, const std::string& input) {
    std::vector<char*> args = program.arguments(), env = program.environmentEntries();
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        if (::dup2(in[0], STDIN_FILENO) < 0 || null < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
            ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(127);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    ::close(in[0]);
    int status = 0;
    // Stopped at its exec: ask to be told of its exit, then let it run.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0) {
        ::close(in[1]);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    long peak = -1;
    int deliver = 0;
    while (::ptrace(PTRACE_CONT, pid, nullptr, deliver) == 0 && ::waitpid(pid, &status, 0) == pid &&
           WIFSTOPPED(status)) {
        deliver = 0;
        if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            deliver = WSTOPSIG(status);
            continue;
        }
        std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(statusFile, line);)
            if (line.starts_with("VmHWM:")) peak = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    ::waitpid(pid, &status, 0);
    return peak;
}

// Runs the helper against `home` paired with /bin/true once per iteration
// and reports the medians, the helper's peak memory and the ratio beside
// `ratioTarget`; the label says MISSED when a target is not met.
void measureAgainstTrue(benchmark::State& state, const std::filesystem::path& home, double ratioTarget,
                        double microsLimit) {
    ::signal(SIGPIPE, SIG_IGN);
    ::prctl(PR_SET_NAME, "claude");
    const Program helper = bench::claudeHelper(home.string(), "SessionEnd");
    const Program yardstick = bench::trueBeside(helper);
    const long peak = peakKib(helper, kPayload);
    if (peak < 0) {
        state.SkipWithError("the helper's peak memory could not be read");
        return;
    }
    std::vector<double> helperMicros, trueMicros, ratios;
    bool helperFirst = true;
    for (auto _ : state) {
        std::optional<double> ofHelper, ofTrue;
        if (helperFirst) ofHelper = timeRun(helper, kPayload);
        ofTrue = timeRun(yardstick, kPayload);
        if (!helperFirst) ofHelper = timeRun(helper, kPayload);
        helperFirst = !helperFirst;
        if (!ofHelper || !ofTrue) {
            state.SkipWithError(ofHelper ? "/bin/true failed" : "quillaro-hook failed");
            return;
        }
        helperMicros.push_back(*ofHelper);
        trueMicros.push_back(*ofTrue);
        ratios.push_back(*ofHelper / *ofTrue);
    }
    const double ratio = bench::percentile(ratios, 0.5);
    const double helperMedian = bench::percentile(helperMicros, 0.5);
    state.counters["helper_us"] = helperMedian;
    state.counters["true_us"] = bench::percentile(trueMicros, 0.5);
    state.counters["ratio"] = ratio;
    state.counters["ratio_target"] = ratioTarget;
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    state.counters["peak_target_kib"] = static_cast<double>(kPeakKibTarget);
    char label[96];
    std::snprintf(label, sizeof label, "%.2fx /bin/true (target <= %.1fx)%s", ratio, ratioTarget,
                  ratio <= ratioTarget && helperMedian <= microsLimit && peak <= kPeakKibTarget ? "" : " MISSED");
    state.SetLabel(label);
}

void BM_HelperRoundTripVsTrue(benchmark::State& state) {
    bench::ListeningServer service;
    if (!service.started()) {
        state.SkipWithError("the hook server did not start");
        return;
    }
    measureAgainstTrue(state, service.home(), kRoundTripRatioTarget, kMedianMicrosLimit);
    // Every timed run and the one whose memory was read.
    if (service.served() != static_cast<long>(state.iterations()) + 1)
        state.SkipWithError("a call never reached the server");
}
BENCHMARK(BM_HelperRoundTripVsTrue)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The service is not running: the secret it made is still there, the socket
// is not.
void BM_HelperNoServiceVsTrue(benchmark::State& state) {
    char pattern[] = "/tmp/qv-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary home");
        return;
    }
    const std::filesystem::path home = pattern;
    if (QuillaroPaths(home).loadOrCreateSecret().ok())
        measureAgainstTrue(state, home, kNoServiceRatioTarget, kMedianMicrosLimit);
    else
        state.SkipWithError("the secret could not be made");
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_HelperNoServiceVsTrue)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 1,000 calls from 100 helpers running at once, against one hook server: a
// call is lost when the helper falls back to the safe default. The server
// answers with exit code 3, which the safe default (0) cannot be mistaken
// for; the event is fire-and-forget, the shortest deadlines a helper has.
void BM_ConcurrentHelpers(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    ::prctl(PR_SET_NAME, "claude");
    constexpr int kHelpers = 100;
    constexpr int kCallsEach = 10;
    bench::ListeningServer service([](const HookRequest&) { return HookResponse{HookOutput{"", 3}}; });
    if (!service.started()) {
        state.SkipWithError("the hook server did not start");
        return;
    }
    const Program helper = bench::claudeHelper(service.home().string(), "SessionEnd");
    long lost = 0;
    for (auto _ : state) {
        std::atomic<long> answered{0};
        std::vector<std::thread> helpers;
        helpers.reserve(kHelpers);
        for (int h = 0; h < kHelpers; ++h)
            helpers.emplace_back([&] {
                for (int i = 0; i < kCallsEach; ++i)
                    if (timeRun(helper, kPayload, 3)) ++answered;
            });
        for (auto& thread : helpers) thread.join();
        lost += kHelpers * kCallsEach - answered;
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(service.served()), benchmark::Counter::kIsRate);
    if (lost > 0) state.SkipWithError("calls were lost");
}
BENCHMARK(BM_ConcurrentHelpers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
