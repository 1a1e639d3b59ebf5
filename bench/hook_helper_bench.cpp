// The hook helper's whole round trip as the agent pays for it: spawn
// quillaro-hook, hand it a fire-and-forget event on standard input, let it
// ask a running hook server and wait for it to exit. Spawning /bin/true the
// same way in the same run is the yardstick (target: median at most 3× that,
// never above 5 ms). The helper's peak memory is reported as peak_rss_kib
// (target: at most 8 MiB). Beside it, 400 helpers at once make ten calls each
// (target: none lost).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/listening_server.h"

namespace {

using namespace quillaro;

const std::string kPayload =
    R"({"session_id":"3f2b","cwd":"/home/user/project","hook_event_name":"SessionEnd","reason":"exit"})";

struct Finished {
    int exitCode = -1;
    long peakKib = 0;  // peak resident size
};

// Spawns `argv[0]` with `input` on standard input and output discarded, and
// waits for it; absent when it could not start or did not exit normally.
std::optional<Finished> runProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
                                   const std::string& input) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args, env;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy = environment;
    for (auto& e : envCopy) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (spawned == 0) (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return std::nullopt;
    return Finished{WEXITSTATUS(status), usage.ru_maxrss};
}

std::vector<std::string> helperCall(const std::string& event) {
    return {std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event", event};
}

void BM_HelperFireAndForgetRoundTrip(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    bench::ListeningServer service;
    if (!service.started()) {
        state.SkipWithError("the hook server did not start");
        return;
    }
    const std::vector<std::string> argv = helperCall("SessionEnd");
    const std::vector<std::string> environment{"QUILLARO_HOME=" + service.home().string(), "PATH=/usr/bin:/bin"};
    long peak = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = runProcess(argv, environment, kPayload);
        if (!run || run->exitCode != 0) {
            state.SkipWithError("quillaro-hook failed");
            return;
        }
        slowest = std::max(slowest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        peak = std::max(peak, run->peakKib);
    }
    if (service.served() != static_cast<long>(state.iterations())) state.SkipWithError("a call never reached the server");
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    state.counters["slowest_us"] = slowest;
}
// Each repetition stays in the output file, so that the slowest call of all can be found.
BENCHMARK(BM_HelperFireAndForgetRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly();

void BM_SpawnTrue(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> argv{"/bin/true"};
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    for (auto _ : state)
        if (auto run = runProcess(argv, environment, kPayload); !run || run->exitCode != 0) {
            state.SkipWithError("/bin/true failed");
            return;
        }
}
BENCHMARK(BM_SpawnTrue)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly();

// 400 helpers started at once, ten calls each, against one hook server: a
// call is lost when the helper falls back to the safe default. The server
// answers with exit code 3, which the safe default (0) cannot be mistaken
// for; the event is fire-and-forget, the shortest deadlines a helper has.
void BM_ConcurrentHelpers(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    constexpr int kHelpers = 400;
    constexpr int kCallsEach = 10;
    bench::ListeningServer service([](const HookRequest&) { return HookResponse{HookOutput{"", 3}}; });
    if (!service.started()) {
        state.SkipWithError("the hook server did not start");
        return;
    }
    const std::vector<std::string> argv = helperCall("SessionEnd");
    const std::vector<std::string> environment{"QUILLARO_HOME=" + service.home().string(), "PATH=/usr/bin:/bin"};
    long lost = 0;
    for (auto _ : state) {
        std::atomic<long> answered{0};
        std::vector<std::thread> helpers;
        helpers.reserve(kHelpers);
        for (int h = 0; h < kHelpers; ++h)
            helpers.emplace_back([&] {
                for (int i = 0; i < kCallsEach; ++i)
                    if (auto run = runProcess(argv, environment, kPayload); run && run->exitCode == 3) ++answered;
            });
        for (auto& helper : helpers) helper.join();
        lost += kHelpers * kCallsEach - answered;
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(service.served()), benchmark::Counter::kIsRate);
    if (lost > 0) state.SkipWithError("calls were lost");
}
BENCHMARK(BM_ConcurrentHelpers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
