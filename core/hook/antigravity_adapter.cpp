/*
 * Turns an Antigravity hook call into an event and the user's decision back into the agent's JSON
 * answer. The link between the two is the hold that read puts on the row: permission for a shell
 * command about to run, reply for a finished turn. When output runs later, it goes by the event
 * name and that hold, so a decision on a call without the matching hold changes nothing. Without a
 * usable decision the answer is "ask" before a tool and "stop" at the end of a turn.
 */
#include "core/hook/antigravity_adapter.h"

#include <set>

#include "core/base/text.h"
#include "core/model/tool_describer.h"

namespace quillaro {
namespace {

// The one tool of Antigravity's that runs a command line.
constexpr std::string_view kShellTool = "run_command";

// The reason is matched as a whole word list entry, not by substring, so "user_cancelled" needs
// its own entry beside "cancelled".
bool isCancellation(const std::string& reason) {
    static const std::set<std::string, std::less<>> words{
        "cancelled", "canceled", "interrupted", "aborted", "user_cancelled", "user_canceled"};
    return words.contains(asciiLowercased(reason));
}

// Where a command runs: the tool call's own "Cwd", else the call's folder.
// A key given twice or in two spellings leaves it unknown (the agent may
// read another one than this reading), and a command whose folder is unknown
// is never allowed at once.
std::optional<std::string> workingFolder(const JSONValue* toolCall, const JSONValue* input, const Payload& payload) {
    // A doubled "name" or "args" makes it unclear which call the agent will run, so even a single
    // clear folder inside is not used.
    for (std::string_view key : {"name", "args"})
        if (toolCall && ToolDescriber::valuesNamed(*toolCall, key).size() > 1) return std::nullopt;
    const auto folders = input && input->isObject() ? ToolDescriber::valuesNamed(*input, "cwd")
                                                    : std::vector<const JSONValue*>{};
    if (folders.size() > 1) return std::nullopt;
    if (folders.size() == 1) {
        const std::string* cwd = folders.front()->stringValue();
        // A folder that is not text counts as unknown and does not fall back to the call's folder;
        // an empty text does fall back, as if the key were absent.
        if (!cwd) return std::nullopt;
        if (!cwd->empty()) return *cwd;
    }
    return firstOf(payload.string("cwd"), payload.firstText("workspacePaths"));
}

}  // namespace

std::optional<ParsedHook> AntigravityAdapter::read(std::string_view event, const Payload& payload, Date now) const {
    auto sessionId = payload.string("conversationId");
    if (!sessionId) return std::nullopt;
    // The hook's own argument names the event; the payload is not asked.
    HookFields fields{std::string(event), std::move(*sessionId), payload.firstText("workspacePaths"),
                      payload.string("transcriptPath"), payload.string("modelName")};
    const JSONValue* toolCall = payload.dict("toolCall");
    const JSONValue* nameValue = toolCall ? toolCall->get("name") : nullptr;
    std::optional<std::string> tool;
    // A missing name, or one that is not text, leaves the tool absent; it then cannot equal
    // kShellTool, and the call gets no hold.
    if (nameValue && nameValue->stringValue()) tool = *nameValue->stringValue();
    const JSONValue* input = toolCall ? toolCall->get("args") : nullptr;

    // Run on the spot so that each event can return its row early, while the tool name is filled
    // in once below. An event not listed gives no row, and the call is not recorded.
    auto row = [&]() -> std::optional<HookRow> {
        if (event == "SessionStart") return HookRow{EventKind::sessionStarted};
        if (event == "PreInvocation") return HookRow{EventKind::working};
        if (event == "PreToolUse") {
            ToolDescription description = ToolDescriber::describe(tool, input);
            // Only the shell tool runs a command line: another tool whose
            // arguments hold a "command" (an MCP call, a file write) is asked
            // about through the agent's own prompt like any other tool.
            if (description.isShell && tool == kShellTool) {
                HookRow shell{EventKind::permissionRequested, description.title, description.detail, std::nullopt,
                            HoldKind::permission};
                // Set on the shell row alone, as the folder and the workspace roots serve to judge
                // a command line.
                shell.workingFolder = workingFolder(toolCall, input, payload);
                shell.workspaceRoots = payload.texts("workspacePaths");
                return shell;
            }
            return HookRow{EventKind::toolStarted, description.title, description.detail};
        }
        if (event == "PostToolUse") {
            ToolDescription description = ToolDescriber::describe(tool, input);
            // The error text takes the place of the description's detail, and the title says which
            // call failed.
            if (auto error = payload.string("error"))
                return HookRow{EventKind::toolFinished, description.title + " failed", std::move(error)};
            return HookRow{EventKind::toolFinished, description.title, description.detail};
        }
        if (event == "Stop") {
            auto reason = payload.string("terminationReason");
            auto error = payload.string("error");
            // The order matters: an error wins over a cancellation, and both win over the idle
            // check, so a stop with reason "cancelled" and an error text is recorded as an error.
            // Only the last outcome, a finished turn, holds for a reply; the three before it are
            // answered "stop" by output.
            if (reason == "error" || error) return HookRow{EventKind::error, "The agent hit an error", std::move(error)};
            if (reason && isCancellation(*reason)) return HookRow{EventKind::interrupted, "Stopped"};
            if (payload.boolean("fullyIdle") == false) return HookRow{EventKind::working, "Finished a step"};
            return HookRow{EventKind::turnFinished, "Finished the turn", std::nullopt, std::nullopt, HoldKind::reply};
        }
        return std::nullopt;
    }();
    if (!row) return std::nullopt;
    // Moved only now, after the row is built, because the lambda reads the tool by reference to
    // describe it.
    row->toolName = std::move(tool);  // the tool call's name stands on every row
    return makeParsedHook(AgentKind::antigravity, std::move(fields), std::move(*row), now);
}

HookOutput AntigravityAdapter::output(const ParsedHook& parsed, const std::optional<Decision>& decision) const {
    const std::string& event = parsed.event.hookEvent;
    if (event == "PreToolUse") {
        // Other tools were not held, so the question goes to the agent's own prompt, with no
        // reason given and any decision ignored.
        if (parsed.hold != HoldKind::permission) return jsonAnswer({{"decision", "ask"}});
        // Allowing takes an explicit Allow. An absent decision, or one that is neither Allow nor
        // Deny, falls through to "ask" below.
        if (decision && decision->is<Decision::Allow>()) return jsonAnswer({{"decision", "allow"}});
        if (const auto* deny = decision ? decision->as<Decision::Deny>() : nullptr)
            return jsonAnswer({{"decision", "deny"}, {"reason", denyMessage(*deny, "Denied in Quillaro.")}});
        return jsonAnswer({{"decision", "ask"}, {"reason", "Quillaro did not get an answer in time."}});
    }
    if (event == "Stop") {
        const auto* reply = decision ? decision->as<Decision::Reply>() : nullptr;
        // "continue" keeps the agent going with the user's text as its reason; it takes both the
        // reply hold and a Reply decision, otherwise the turn ends.
        if (parsed.hold == HoldKind::reply && reply)
            return jsonAnswer({{"decision", "continue"},
                               {"reason", "The user replied through Quillaro. Their new message: \"" + reply->text +
                                              "\". Answer it directly, then carry on."}});
        return jsonAnswer({{"decision", "stop"}});
    }
    return {"{}", 0};
}

// With no parsed call at hand, a shell command cannot be told from another tool, so each
// PreToolUse gets "ask". The answers match what output gives when nobody decided, apart from the
// reason text.
HookOutput AntigravityAdapter::failSafe(std::string_view event) const {
    if (event == "PreToolUse") return jsonAnswer({{"decision", "ask"}});
    if (event == "Stop") return jsonAnswer({{"decision", "stop"}});
    return {"{}", 0};
}

bool AntigravityAdapter::isFireAndForget(std::string_view) const { return false; }

// Wider than the holds read really sets, as the name alone does not show the tool or how the turn
// ended. Any event given a hold in read must be listed here too.
bool AntigravityAdapter::mayHold(std::string_view event) const { return event == "PreToolUse" || event == "Stop"; }

}  // namespace quillaro
