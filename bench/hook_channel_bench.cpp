// The hook channel over a real socket, in one process: one round trip
// client -> server -> client (median and p99), and bursts of 1,000 requests
// from 100 concurrent clients, none of which may be lost.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/hook/hook_client.h"
#include "core/hook/hook_server.h"
#include "support/helper_runs.h"
#include "support/listening_server.h"

namespace {

using namespace quillaro;

HookRequest sampleRequest() {
    HookRequest request{.agent = "claude", .event = "PostToolUse", .pid = 4242};
    request.payload = std::make_shared<const JSONValue>(*JSONValue::parse(
        R"({"session_id":"3f2b","cwd":"/home/user/project","hook_event_name":"PostToolUse",)"
        R"("tool_name":"Bash","tool_input":{"command":"ls -la src"},"tool_response":{"stdout":"a\nb\nc"}})"));
    return request;
}

// The server's answer: a small object naming the event.
HookResponse echoEvent(const HookRequest& request) {
    // The event name is joined in without escaping, which is enough for the plain name
    // sampleRequest() sets.
    return HookResponse{HookOutput{"{\"continue\":true,\"event\":\"" + request.event + "\"}", 0}};
}

// Times each call by hand and keeps every sample, since percentiles cannot be worked out from the
// mean the library reports. One failed send ends the run with its reason.
void BM_RoundTrip(benchmark::State& state) {
    bench::ListeningServer channel(echoEvent);
    if (!channel.started()) {
        state.SkipWithError("the server did not start");
        return;
    }
    HookRequest request = sampleRequest();
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto result = HookClient::send(request, channel.paths(), channel.secret(), 0.5, 1.0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.ok()) {
            state.SkipWithError(result.reason.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        // Seconds to microseconds: 0.00005 s is stored as 50.
        micros.push_back(seconds * 1e6);
    }
    state.counters["median_us"] = bench::percentile(micros, 0.5);
    state.counters["p99_us"] = bench::percentile(micros, 0.99);
}
BENCHMARK(BM_RoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each iteration starts 100 threads that send 10 requests each, 1,000 in all, and waits for them;
// starting and joining the threads is part of the time.
void BM_ConcurrentClients(benchmark::State& state) {
    constexpr int kClients = 100;
    constexpr int kRequestsEach = 10;
    bench::ListeningServer channel(echoEvent);
    if (!channel.started()) {
        state.SkipWithError("the server did not start");
        return;
    }
    HookRequest request = sampleRequest();
    long lost = 0;
    for (auto _ : state) {
        // Fresh for each burst, and atomic because all the client threads add to it.
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        clients.reserve(kClients);
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                // The helper's shortest deadlines, those of a fire-and-forget event.
                for (int i = 0; i < kRequestsEach; ++i)
                    if (HookClient::send(request, channel.paths(), channel.secret(), 0.5, 1.0).ok()) ++answered;
            });
        }
        // Joining comes before answered is read, so the count is final, and before the vector
        // goes, since destroying a joinable thread ends the program.
        for (auto& client : clients) client.join();
        // With 997 answered, 1,000 - 997 adds 3; the sum runs over all iterations.
        lost += kClients * kRequestsEach - answered;
    }
    state.counters["lost"] = static_cast<double>(lost);
    // kIsRate divides the served count by the run's elapsed time.
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(channel.served()), benchmark::Counter::kIsRate);
    if (lost > 0) state.SkipWithError("requests were lost");
}
// The work happens on other threads, so the main thread's CPU time would say little; wall time is
// used.
BENCHMARK(BM_ConcurrentClients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
