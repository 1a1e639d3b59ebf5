// The hook channel over a real socket, in one process: one round trip
// client -> server -> client (median and p99), and bursts of 1,000 requests
// from 100 concurrent clients, none of which may be lost.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/hook/hook_client.h"
#include "core/hook/hook_server.h"

namespace {

using namespace quillaro;

constexpr const char* kSecret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A running server in a fresh home, removed afterwards.
class ChannelFixture {
public:
    ChannelFixture() {
        char pattern[] = "/tmp/qv-bench-XXXXXX";
        home_ = ::mkdtemp(pattern);
        paths_ = std::make_unique<QuillaroPaths>(home_);
        (void)paths_->ensureDirectories();
        server_ = std::make_unique<HookServer>(*paths_, kSecret, [this](const HookRequest& request, const ClientProbe&) {
            ++served_;
            return HookResponse{HookOutput{"{\"continue\":true,\"event\":\"" + request.event + "\"}", 0}};
        });
        started_ = server_->start().ok();
    }
    ~ChannelFixture() {
        server_.reset();
        std::filesystem::remove_all(home_);
    }

    bool started() const { return started_; }
    const QuillaroPaths& paths() const { return *paths_; }
    long served() const { return served_; }

private:
    std::filesystem::path home_;
    std::unique_ptr<QuillaroPaths> paths_;
    std::unique_ptr<HookServer> server_;
    std::atomic<long> served_{0};
    bool started_ = false;
};

HookRequest sampleRequest() {
    HookRequest request{.agent = "claude", .event = "PostToolUse", .pid = 4242};
    request.payload = *JSONValue::parse(
        R"({"session_id":"3f2b","cwd":"/home/user/project","hook_event_name":"PostToolUse",)"
        R"("tool_name":"Bash","tool_input":{"command":"ls -la src"},"tool_response":{"stdout":"a\nb\nc"}})");
    return request;
}

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(fraction * static_cast<double>(samples.size())))];
}

void BM_RoundTrip(benchmark::State& state) {
    ChannelFixture channel;
    if (!channel.started()) {
        state.SkipWithError("the server did not start");
        return;
    }
    HookRequest request = sampleRequest();
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto result = HookClient::send(request, channel.paths(), kSecret, 0.15, 1.0);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!result.ok()) {
            state.SkipWithError(result.reason.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        micros.push_back(seconds * 1e6);
    }
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
}
BENCHMARK(BM_RoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ConcurrentClients(benchmark::State& state) {
    constexpr int kClients = 100;
    constexpr int kRequestsEach = 10;
    ChannelFixture channel;
    if (!channel.started()) {
        state.SkipWithError("the server did not start");
        return;
    }
    HookRequest request = sampleRequest();
    long lost = 0;
    for (auto _ : state) {
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        clients.reserve(kClients);
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&] {
                // The helper's time-outs for an event that is not held.
                for (int i = 0; i < kRequestsEach; ++i)
                    if (HookClient::send(request, channel.paths(), kSecret, 0.15, 1.0).ok()) ++answered;
            });
        }
        for (auto& client : clients) client.join();
        lost += kClients * kRequestsEach - answered;
    }
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(channel.served()), benchmark::Counter::kIsRate);
    if (lost > 0) state.SkipWithError("requests were lost");
}
BENCHMARK(BM_ConcurrentClients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
