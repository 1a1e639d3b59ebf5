// How soon a held hook call is answered once the user decides: the time from
// answerPermission() until the hook client holds the answer, over the real
// socket of a started service. The goal is under 5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "core/hook/hook_client.h"
#include "core/service/quillaro_service.h"

namespace quillaro {
namespace {

// The agent and the session_id here must match the SessionKey in BM_HoldRelease, or
// answerPermission() would not address this request.
HookRequest permissionRequest() {
    HookRequest request;
    request.agent = "claude";
    request.event = "PermissionRequest";
    request.payload = std::make_shared<const JSONValue>(*JSONValue::parse(
        R"({"session_id":"bench","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
        R"("tool_input":{"command":"make install"}})"));
    request.pid = 1;
    return request;
}

void BM_HoldRelease(benchmark::State& state) {
    char folder[] = "/tmp/qv-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path home = folder;
    {
        QuillaroPaths paths(home);
        QuillaroService service(paths);
        if (!service.start().ok()) {
            state.SkipWithError("the service did not start");
            return;
        }
        const std::string secret = *paths.readSecret();
        const SessionKey key{AgentKind::claude, "bench"};
        const HookRequest request = permissionRequest();

        for (auto _ : state) {
            // send() blocks until the answer arrives, so it runs on its own thread. That thread
            // reads the clock itself, which keeps the wake-up of answer.get() out of the measured
            // time.
            auto answer = std::async(std::launch::async, [&] {
                HookClient::send(request, paths, secret, 1, 60);
                return std::chrono::steady_clock::now();
            });
            while (service.pendingRequests().empty()) std::this_thread::yield();
            // Read only once the request is pending, so connecting and sending are not counted,
            // but before answerPermission(), whose own work is.
            auto decided = std::chrono::steady_clock::now();
            service.answerPermission(key, true);
            auto answered = answer.get();
            state.SetIterationTime(std::chrono::duration<double>(answered - decided).count());
        }
        service.stop();
    }
    // The inner scope has ended, so the service is destroyed before its home is deleted.
    std::filesystem::remove_all(home);
}
// Only the short answer time counts towards the library's minimum run time, so a fixed count
// bounds the much longer real run.
BENCHMARK(BM_HoldRelease)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace quillaro
