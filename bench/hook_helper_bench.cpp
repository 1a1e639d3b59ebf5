// The hook helper's whole round trip as the agent pays for it: spawn
// quillaro-hook, hand it a fire-and-forget event on standard input, let it
// ask a running hook server and wait for it to exit. Spawning /bin/true the
// same way in the same run is the yardstick (target: median at most 3× that,
// never above 5 ms). The helper's peak memory is reported as peak_rss_kib
// (target: at most 8 MiB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/listening_server.h"

namespace {

using namespace quillaro;

const std::string kPayload =
    R"({"session_id":"3f2b","cwd":"/home/user/project","hook_event_name":"SessionEnd","reason":"exit"})";

// Spawns `argv[0]` with `input` on standard input and output discarded, and
// waits for it; gives its peak resident size in KiB, or -1 on failure.
long runProcess(std::vector<std::string> argv, const std::vector<std::string>& environment, const std::string& input) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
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
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void BM_HelperFireAndForgetRoundTrip(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    bench::ListeningServer service;
    if (!service.started()) {
        state.SkipWithError("the hook server did not start");
        return;
    }
    const std::vector<std::string> argv{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event",
                                        "SessionEnd"};
    const std::vector<std::string> environment{"QUILLARO_HOME=" + service.home().string(), "PATH=/usr/bin:/bin"};
    long peak = 0;
    for (auto _ : state) {
        long rss = runProcess(argv, environment, kPayload);
        if (rss < 0) {
            state.SkipWithError("quillaro-hook failed");
            return;
        }
        peak = std::max(peak, rss);
    }
    if (service.served() != static_cast<long>(state.iterations())) state.SkipWithError("a call never reached the server");
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}
BENCHMARK(BM_HelperFireAndForgetRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_SpawnTrue(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> argv{"/bin/true"};
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    for (auto _ : state)
        if (runProcess(argv, environment, kPayload) < 0) {
            state.SkipWithError("/bin/true failed");
            return;
        }
}
BENCHMARK(BM_SpawnTrue)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
