// The service reads and answers hook calls on many connection threads at
// once, so the adapters and describers share nothing that one call changes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/hook/adapters.h"
#include "support/json_literal.h"

namespace quillaro {
namespace {

struct Call {
    AgentKind agent;
    const char* event;
    const char* payload;
};

// A call's place in this table also ties each result to its payload and its expected text.
const Call kCalls[] = {
    {AgentKind::claude, "PermissionRequest",
     R"({"session_id": "s", "tool_name": "Bash", "tool_input": {"command": "ls é", "description": "List"}})"},
    {AgentKind::codex, "PreToolUse", R"({"session_id": "s", "tool_name": "x", "tool_input": {"toolName": "AskUserQuestion", "args": {"question": "Q?", "options": ["a"]}}})"},
    {AgentKind::cursor, "beforeShellExecution", R"({"conversation_id": "s", "command": "echo 🇩🇪 and more text to pass the sixty character limit"})"},
    {AgentKind::cursor, "stop", R"({"conversation_id": "s"})"},
    {AgentKind::antigravity, "PreToolUse", R"({"conversationId": "s", "toolCall": {"name": "run_command", "args": {"CommandLine": "make"}}})"},
};

// Everything a call gives: its event and its answers to allow and to a reply.
std::string outcome(const Call& call, const Payload& payload) {
    const AgentAdapter& adapter = Adapters::adapter(call.agent);
    // A clock of its own for each call, so the threads share only the adapters and the constant
    // payloads.
    ManualClock clock;
    auto parsed = adapter.parse(call.event, payload, clock);
    if (!parsed) return "absent";
    // Joined into one text, so a single comparison covers the event and its answers. A missing
    // title or detail reads the same as an empty one here.
    return std::string(rawValue(parsed->event.kind)) + "|" + parsed->event.title.value_or("") + "|" +
           parsed->event.detail.value_or("") + "|" + adapter.output(*parsed, Decision::allow()).stdoutText + "|" +
           adapter.output(*parsed, Decision::reply("r")).stdoutText + "|" + adapter.failSafe(call.event).stdoutText;
}

TEST(AdaptersConcurrencyTest, CallsOnManyThreadsGiveWhatOneThreadGives) {
    std::vector<JSONValue> objects;
    for (const Call& call : kCalls) objects.push_back(jsonLiteral(call.payload));
    const std::vector<Payload> payloads(objects.begin(), objects.end());
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread appends only to its own inner list, so no lock
    // is needed and the outer list never moves.
    std::vector<std::vector<std::string>> seen(8);
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread adds 50 rounds of 5 calls, 250 results, with call i of a round at index
            // round * 5 + i.
            for (int round = 0; round < 50; ++round)
                for (size_t i = 0; i < std::size(kCalls); ++i) seen[t].push_back(outcome(kCalls[i], payloads[i]));
        });
    for (auto& thread : threads) thread.join();
    for (size_t i = 0; i < std::size(kCalls); ++i) {
        // Worked out after the join, on this thread alone, as the measure for the threads'
        // results.
        std::string expected = outcome(kCalls[i], payloads[i]);
        // Without this, a call that no thread could read would match as "absent" everywhere and
        // pass.
        EXPECT_NE(expected, "absent") << kCalls[i].event;
        // Steps over one whole round at a time: for i = 2 it compares results 2, 7, 12 and so on
        // up to 247.
        for (const auto& results : seen)
            for (size_t j = i; j < results.size(); j += std::size(kCalls)) ASSERT_EQ(results[j], expected);
    }
}

}  // namespace
}  // namespace quillaro
