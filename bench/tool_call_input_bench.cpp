// The hook path of a chat's tool calls when their input is large (an edit of
// many pieces): PreToolUse and PostToolUse through the service's handler,
// each request's payload parsed once before the loop as the hook channel
// parses it. The chat keeps up to 64 calls that have not run; the input each
// keeps is the payload's own, so a large input costs its parse and nothing
// more on the way.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/service/quillaro_service.h"

namespace quillaro {
namespace {

constexpr int kEdits = 300;
constexpr int kDistinctCalls = 128;  // more than a chat keeps

// A multi-piece edit of `kEdits` pieces of some hundred characters each.
JSONValue largeInput() {
    JSONValue::Array edits;
    for (int i = 0; i < kEdits; ++i) {
        JSONValue edit = JSONValue::object();
        edit.set("old_string", JSONValue::string("    const int value" + std::to_string(i) + " = compute(" +
                                                 std::string(160, 'a') + ");"));
        edit.set("new_string", JSONValue::string("    const auto value" + std::to_string(i) + " = computeAgain(" +
                                                 std::string(160, 'b') + ");"));
        edit.set("replace_all", JSONValue::boolean(false));
        edits.push_back(std::move(edit));
    }
    JSONValue input = JSONValue::object();
    input.set("file_path", JSONValue::string("/home/user/code/project/src/compute.cpp"));
    input.set("edits", JSONValue::array(std::move(edits)));
    input.set("description", JSONValue::string("Rename the values"));
    return input;
}

// Claude Code's call of the edit numbered `n`, as `event` announces it.
HookRequest toolCall(const std::string& event, int n, const JSONValue& input) {
    JSONValue payload = JSONValue::object();
    payload.set("session_id", JSONValue::string("bench-large-input"));
    payload.set("cwd", JSONValue::string("/home/user/code/project"));
    payload.set("hook_event_name", JSONValue::string(event));
    payload.set("tool_name", JSONValue::string("MultiEdit"));
    payload.set("tool_input", input);
    if (event == "PostToolUse") payload.set("tool_response", JSONValue::object());
    payload.set("tool_use_id", JSONValue::string("toolu_bench" + std::to_string(n)));
    HookRequest request{.agent = "claude", .event = event};
    request.payload = std::make_shared<const JSONValue>(std::move(payload));
    request.pid = 1;
    return request;
}

// The requests of `events` for each of kDistinctCalls calls, in turn.
std::vector<HookRequest> calls(std::initializer_list<const char*> events) {
    const JSONValue input = largeInput();
    std::vector<HookRequest> requests;
    for (int n = 0; n < kDistinctCalls; ++n)
        for (const char* event : events) requests.push_back(toolCall(event, n, input));
    return requests;
}

void runCalls(benchmark::State& state, const std::vector<HookRequest>& requests) {
    char folder[] = "/tmp/qv-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path home = folder;
    {
        QuillaroService service{QuillaroPaths(home)};
        size_t next = 0;
        for (auto _ : state) {
            // No helper at the other end: the answer goes nowhere.
            const ClientProbe probe{.fd = -1};
            benchmark::DoNotOptimize(service.handle(requests[next], probe));
            next = (next + 1) % requests.size();
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(home);
}

// Calls announced and never run (denied in the agent, or failed): the chat keeps 64 of them.
void BM_AnnouncedLargeInput(benchmark::State& state) { runCalls(state, calls({"PreToolUse"})); }
BENCHMARK(BM_AnnouncedLargeInput)->Unit(benchmark::kMicrosecond);

// Each call announced, then run.
void BM_AnnouncedAndRunLargeInput(benchmark::State& state) {
    runCalls(state, calls({"PreToolUse", "PostToolUse"}));
}
BENCHMARK(BM_AnnouncedAndRunLargeInput)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillaro
