/*
 * Maps Cursor's hook payloads to ParsedHooks and answers in Cursor's own JSON. read() accepts
 * several keys for the chat and its folder, then picks a row by event name; output() answers by
 * hold kind and falls back to an empty object. failSafe() has no parsed hook to go by, so it works
 * from the event name and permissionEvents(). The shell and MCP gates and a normal stop carry a
 * hold, while preToolUse is recorded without one.
 */
#include "core/hook/cursor_adapter.h"

#include "core/hook/question_describer.h"
#include "core/model/tool_describer.h"

namespace quillaro {
namespace {

// "Use server · tool", or "Use tool" without a server.
std::string mcpTitle(const Payload& payload) {
    // Server "files" with tool "read" gives "Use files · read"; with neither key the title is "Use
    // a tool".
    std::string title = "Use ";
    if (auto server = payload.string("mcp_server_name")) title += *server + " \u00b7 ";
    return title + payload.string("tool_name").value_or("a tool");
}

// The input may come as text or as an object: text is passed on unchanged, an object is written
// out, and anything else leaves the row without a detail.
std::optional<std::string> mcpInput(const Payload& payload) {
    if (auto text = payload.string("tool_input")) return text;
    if (const JSONValue* map = payload.dict("tool_input")) return map->written();
    return std::nullopt;
}

}  // namespace

const std::set<std::string, std::less<>>& CursorAdapter::permissionEvents() {
    // Built on the first call and shared afterwards; std::less<> lets contains() take a
    // string_view without making a string.
    static const std::set<std::string, std::less<>> events{
        "beforeShellExecution", "preToolUse", "beforeMCPExecution", "beforeReadFile", "subagentStart"};
    return events;
}

std::optional<ParsedHook> CursorAdapter::read(std::string_view event, const Payload& payload, Date now) const {
    // Either key can name the chat, with "conversation_id" tried first; with neither, the payload
    // is dropped.
    auto sessionId = firstOf(payload.string("conversation_id"), payload.string("session_id"));
    if (!sessionId) return std::nullopt;
    // The chat's folder prefers the first workspace root to "cwd", and the shell row below
    // reverses that. With root /p and cwd /p/sub, the chat belongs to /p while the command's
    // working folder is /p/sub.
    HookFields fields{payload.string("hook_event_name").value_or(std::string(event)), std::move(*sessionId),
                      firstOf(payload.firstText("workspace_roots"), payload.string("cwd")),
                      payload.string("transcript_path"), payload.string("model")};
    const std::string& name = fields.hookEvent;

    auto row = [&]() -> std::optional<HookRow> {
        if (name == "sessionStart") return HookRow{EventKind::sessionStarted, std::nullopt, payload.string("composer_mode")};
        if (name == "sessionEnd") {
            auto detail = firstOf(payload.string("error_message"), payload.string("reason"));
            // Either key can report the failure. An absent one compares unequal to "error", so a
            // payload with neither ends as an ordinary sessionEnded.
            if (payload.string("final_status") == "error" || payload.string("reason") == "error")
                return HookRow{EventKind::error, "Session ended with an error", std::move(detail)};
            return HookRow{EventKind::sessionEnded, std::nullopt, std::move(detail)};
        }
        if (name == "beforeShellExecution") {
            auto command = payload.string("command");
            // Without a command there is nothing to put before the user, so no row is made and
            // nothing is held.
            if (!command) return std::nullopt;
            HookRow shell{EventKind::permissionRequested, ToolDescriber::runTitle(*command), *command, "run_command",
                          HoldKind::permission};
            shell.workingFolder = firstOf(payload.string("cwd"), payload.firstText("workspace_roots"));
            shell.workspaceRoots = payload.texts("workspace_roots");
            return shell;
        }
        if (name == "beforeMCPExecution")
            return HookRow{EventKind::permissionRequested, mcpTitle(payload), mcpInput(payload), "mcp",
                           HoldKind::permission};
        auto tool = payload.string("tool_name");
        const JSONValue* input = payload.value("tool_input");
        // No hold on either row here: the shell and MCP events above are the ones that wait for
        // the user.
        if (name == "preToolUse") {
            if (auto question = QuestionDescriber::question(tool, input))
                return HookRow{EventKind::notification, "Cursor is asking you a question", question->recordText(),
                               "question"};
            ToolDescription description = ToolDescriber::describe(tool, input);
            return HookRow{EventKind::toolStarted, description.title, description.detail, tool};
        }
        if (name == "postToolUse") {
            ToolDescription description = ToolDescriber::describe(tool, input);
            return HookRow{EventKind::toolFinished, description.title, description.detail, tool};
        }
        if (name == "afterAgentResponse") return HookRow{EventKind::message, std::nullopt, payload.string("text")};
        // Only a stop that was neither aborted nor failed is held for a reply; a missing status
        // counts as a finished turn.
        if (name == "stop") {
            auto status = payload.string("status");
            if (status == "aborted") return HookRow{EventKind::interrupted, "Stopped"};
            if (status == "error") return HookRow{EventKind::error, "The agent hit an error"};
            return HookRow{EventKind::turnFinished, "Finished the turn", std::nullopt, std::nullopt, HoldKind::reply};
        }
        if (name == "preCompact") return HookRow{EventKind::compaction, "Compacting context", payload.string("trigger")};
        // "beforeReadFile" and "subagentStart" end here too: they are in permissionEvents(), yet
        // leave no row.
        return std::nullopt;
    }();
    if (!row) return std::nullopt;
    return makeParsedHook(AgentKind::cursor, std::move(fields), std::move(*row), now);
}

HookOutput CursorAdapter::output(const ParsedHook& parsed, const std::optional<Decision>& decision) const {
    // Each way through this branch gives a verdict. No decision, or one that is neither Allow nor
    // Deny, becomes "ask", which hands the choice to Cursor's own prompt.
    if (parsed.hold == HoldKind::permission) {
        if (decision && decision->is<Decision::Allow>()) return jsonAnswer({{"permission", "allow"}});
        // The conditional keeps as() from being reached through an empty optional.
        if (const auto* deny = decision ? decision->as<Decision::Deny>() : nullptr)
            return jsonAnswer({{"permission", "deny"},
                               {"user_message", denyMessage(*deny, "Denied in Quillaro.")},
                               {"agent_message",
                                "The user denied this command in Quillaro. Do not retry it; ask how to proceed."}});
        return jsonAnswer({{"permission", "ask"}});
    }
    // The reply goes back word for word, without the prefix the Claude-style answer puts before
    // it.
    if (parsed.hold == HoldKind::reply && decision)
        if (const auto* reply = decision->as<Decision::Reply>()) return jsonAnswer({{"followup_message", reply->text}});
    // A call nobody decided gets no verdict, so Cursor keeps its own approval
    // rules; "allow" here would grant what the user never granted.
    if (parsed.event.hookEvent == "preToolUse" && decision && decision->is<Decision::Allow>())
        return jsonAnswer({{"permission", "allow"}});
    return {"{}", 0};
}

// Only the permission events need a verdict here; others get an empty object.
HookOutput CursorAdapter::failSafe(std::string_view event) const {
    if (!permissionEvents().contains(event)) return {"{}", 0};
    // read() makes no row for these two, so no user could have been asked about them, and they are
    // let through. The other three, such as "beforeShellExecution", get "ask" instead.
    if (event == "beforeReadFile" || event == "subagentStart") return jsonAnswer({{"permission", "allow"}});
    return jsonAnswer({{"permission", "ask"}});
}

bool CursorAdapter::isFireAndForget(std::string_view event) const { return event == "sessionEnd"; }

bool CursorAdapter::mayHold(std::string_view event) const {
    // True for any "stop", though read() gives no hold to one that was aborted or failed.
    return event == "beforeShellExecution" || event == "beforeMCPExecution" || event == "stop";
}

}  // namespace quillaro
