/*
 * Turns a Codex session record, one JSON object per line, into transcript events in file order.
 * Lines that do not parse or lack the expected members are skipped, so one bad line does not end
 * the read. The rest are sorted by the record's type and then the payload's: session details,
 * messages, plans, tool calls and their results. A result carries its call's call_id, which ties
 * it to the tool event before it. Calls into the code sandbox are only counted, for a single note
 * at the end.
 */
#include "core/records/codex_reader.h"

#include "core/records/clip.h"
#include "core/records/transcript_parsing.h"

namespace quillaro {
namespace {

// The outcome of a call: the inner "output" of a JSON output replaces the
// text; the exit code, from the JSON's metadata or the plain text, tells
// whether it failed.
TranscriptEvent callResult(const JSONValue& payload) {
    std::string output = stringMember(payload, "output").value_or("");
    bool failed = false;
    // For {"output":"ok","metadata":{"exit_code":2}} the text becomes "ok" and the call has
    // failed; without an exit code it counts as succeeded.
    auto inner = JSONValue::parse(output);
    if (inner && inner->isObject()) {
        if (auto text = stringMember(*inner, "output")) output = *text;
        const JSONValue* metadata = inner->get("metadata");
        const JSONValue* exitCode = metadata ? metadata->get("exit_code") : nullptr;
        auto code = exitCode ? exitCode->int64Value() : std::nullopt;
        failed = code && *code != 0;
    } else {
        constexpr std::string_view phrase = "Process exited with code ";
        size_t at = output.find(phrase);
        // One character decides: "0" is success, while "127" fails on its "1".
        if (at != std::string::npos) failed = output.compare(at + phrase.size(), 1, "0") != 0;
    }
    // Clipping comes last, so an exit phrase beyond the first 400 characters has already been
    // seen.
    return TranscriptEvent::result(stringMember(payload, "call_id"), failed, clip(output, 400));
}

}  // namespace

TranscriptRead CodexReader::read(const std::filesystem::path& path) const {
    TranscriptRead out;
    auto file = transcriptLines(path, out);
    // Without lines, the result goes back as transcriptLines left it.
    if (!file) return out;

    int sandboxCalls = 0;
    for (const auto& line : file->lines) {
        auto parsed = JSONValue::parseData(line);
        if (!parsed || !parsed->isObject()) continue;
        const JSONValue* payload = parsed->get("payload");
        if (!payload || !payload->isObject()) continue;
        std::optional<Date> time = recordTime(*parsed);
        auto kind = stringMember(*parsed, "type");
        if (!kind) continue;

        if (*kind == "session_meta") {
            const JSONValue* git = payload->get("git");
            // A git member that is missing or not an object only leaves the branch absent; the
            // event is still made.
            std::optional<std::string> branch = git && git->isObject() ? stringMember(*git, "branch") : std::nullopt;
            out.events.push_back(TranscriptEvent::meta(stringMember(*payload, "cwd"), std::move(branch), stringMember(*payload, "id")));
            continue;
        }
        if (*kind != "response_item") continue;
        auto type = stringMember(*payload, "type");
        if (!type) continue;

        if (*type == "message") {
            auto role = stringMember(*payload, "role");
            if (!role) continue;
            const JSONValue::Array* content = objectList(payload->get("content"));
            // Content that is not a list reads as empty text, which drops an assistant's message.
            std::string text = content ? joinedTexts(*content) : "";
            if (*role == "user") {
                // A user's message is kept only if cleanUserText leaves something of it.
                if (auto cleaned = cleanUserText(text)) out.events.push_back(TranscriptEvent::user(std::move(*cleaned), time));
            } else if (*role == "assistant" && !text.empty()) {
                out.events.push_back(TranscriptEvent::assistant(std::move(text), time));
            }
        } else if (*type == "function_call") {
            std::string name = stringMember(*payload, "name").value_or("tool");
            // The arguments are a string that itself holds JSON, hence the second parse. If that
            // fails, the input stays an empty object and the call is still recorded.
            JSONValue input = JSONValue::object();
            if (auto arguments = stringMember(*payload, "arguments")) {
                auto parsedArguments = JSONValue::parse(*arguments);
                if (parsedArguments && parsedArguments->isObject()) input = std::move(*parsedArguments);
            }
            if (name == "update_plan") out.events.push_back(TranscriptEvent::todos(todoItems(input.get("plan"))));
            else if (name == "js") ++sandboxCalls;
            else out.events.push_back(TranscriptEvent::tool(toolUse(stringMember(*payload, "call_id"), std::move(name), input, time)));
        } else if (*type == "custom_tool_call") {
            std::string name = stringMember(*payload, "name").value_or("tool");
            if (name == "exec") {
                ++sandboxCalls;
                continue;
            }
            JSONValue input = JSONValue::object();
            // A custom tool's input is passed on as plain text, so it is wrapped under "input" to
            // give toolUse an object, as for function calls.
            input.set("input", JSONValue::string(stringMember(*payload, "input").value_or("")));
            out.events.push_back(TranscriptEvent::tool(toolUse(stringMember(*payload, "call_id"), std::move(name), input, time)));
        } else if (*type == "function_call_output" || *type == "custom_tool_call_output") {
            out.events.push_back(callResult(*payload));
        }
    }
    // The count covers "js" function calls and "exec" custom calls together.
    if (sandboxCalls > 0)
        out.notes.push_back("Codex did part of this work through its code sandbox (" + std::to_string(sandboxCalls) +
                            " calls), which doesn't itemize individual file edits or commands in its record, so those lists may be incomplete.");
    return out;
}

}  // namespace quillaro
