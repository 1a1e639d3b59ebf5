// Arbitrary bytes as a hook payload, for every adapter and every event name it
// knows: reading never crashes, and every answer is empty or one JSON value
// with exit code 0. Bytes that are not a JSON object are also tried as the
// text of the keys the adapters and describers look into.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/text.h"
#include "core/hook/adapters.h"
#include "core/hook/question_describer.h"
#include "core/model/tool_describer.h"

using namespace quillaro;

namespace {

// Every name is tried with every agent, so an adapter also meets events spelled for another one,
// such as "preToolUse" beside "PreToolUse", as well as an empty and an unknown name.
constexpr std::string_view kEvents[] = {
    "SessionStart", "SessionEnd", "PreToolUse", "PostToolUse", "PermissionRequest", "UserPromptSubmit", "Stop",
    "Notification", "PreCompact", "PostCompact", "Interrupt", "PreInvocation", "sessionStart", "sessionEnd",
    "beforeShellExecution", "beforeMCPExecution", "beforeReadFile", "subagentStart", "preToolUse", "postToolUse",
    "afterAgentResponse", "stop", "preCompact", "", "unknown"};

void check(const HookOutput& out) {
    // Aborting is what makes the fuzzer report the input as a failure.
    if (out.exitCode != 0) std::abort();
    if (!out.stdoutText.empty() && !JSONValue::parse(out.stdoutText).ok()) std::abort();
}

void exercise(const Payload& payload) {
    // The reply holds a quote, a line break and a slash, so an answer that fails to escape its
    // text does not parse in check(). Denials are tried without a reason and with an empty one.
    const Decision decisions[] = {Decision::allow(), Decision::deny(), Decision::deny(""), Decision::reply("r\"\n/"),
                                  Decision::letStop(), Decision::timeout()};
    for (AgentKind agent : kAllAgents) {
        const AgentAdapter& adapter = Adapters::adapter(agent);
        for (std::string_view event : kEvents) {
            // Checked before parsing because this answer depends on the event name alone and must
            // hold even when the payload gives no event.
            check(adapter.failSafe(event));
            (void)adapter.isFireAndForget(event);
            auto parsed = adapter.parse(event, payload);
            if (!parsed) continue;
            // A parsed event must name the agent whose adapter read it and carry a session id.
            if (parsed->event.agent != agent || parsed->event.sessionId.empty()) std::abort();
            check(adapter.output(*parsed, std::nullopt));
            for (const Decision& decision : decisions) check(adapter.output(*parsed, decision));
        }
    }
    // objectPairs() is dereferenced unchecked, so callers must pass a payload made from a JSON
    // object; both calls below do.
    for (const auto& [key, value] : *payload.raw().objectPairs()) {
        ToolDescription d = ToolDescriber::describe(key, &value);
        // A description must have a command exactly when it is a shell one.
        if (d.isShell != d.command.has_value()) std::abort();
        if (auto question = QuestionDescriber::question(key, &value))
            (void)AgentQuestion::fromRecord(question->recordText());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = JSONValue::parseData(bytes);
    // Valid JSON that is not an object, such as an array or a number, takes the second path too,
    // as plain text.
    if (value.ok() && value->isObject()) {
        exercise(Payload(*value));
        return 0;
    }
    JSONValue text = JSONValue::string(repairUTF8(bytes));
    JSONValue object = JSONValue::object();
    for (std::string_view key : {"session_id", "conversation_id", "conversationId", "tool_input", "command",
                                 "toolCall", "terminationReason", "status", "tool_name", "workspace_roots"})
        object.set(key, text);
    // These replace the ids set in the loop, so that even empty input comes with a usable session
    // id, while conversation_id keeps the raw text.
    object.set("session_id", JSONValue::string("s"));
    object.set("conversationId", JSONValue::string("s"));
    exercise(Payload(object));
    (void)ToolDescriber::patchedFiles(*text.stringValue());
    (void)AgentQuestion::fromRecord(*text.stringValue());
    return 0;
}
