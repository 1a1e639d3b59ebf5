/*
 * Turns a hook call's payload into a ParsedHook and the user's decision back into the JSON answer.
 * read() gathers the fields common to all events, picks a row by event name and hands both to
 * makeParsedHook(); output() then goes by the parsed hook's hold kind. Only permission requests
 * and finished turns make a row with a hold, which is why mayHold() names those two events. The
 * agent kind is the sole state, so no call depends on an earlier one.
 */
#include "core/hook/claude_style_adapter.h"

#include "core/hook/question_describer.h"
#include "core/model/tool_describer.h"

namespace quillaro {
namespace {

// The title of a question asked through a tool, e.g. "Codex is asking for your permission".
std::string questionTitle(AgentKind agent, const std::optional<std::string>& tool, const JSONValue* input) {
    // The name is tested after unwrap(), so a tool that carries another in its input is judged by
    // the name unwrap() gives, not by the raw tool_name.
    bool forPermission = QuestionDescriber::isPermissionTool(QuestionDescriber::unwrap(tool, input).name);
    return std::string(displayName(agent)) + " is " +
           (forPermission ? "asking for your permission" : "asking you a question");
}

// What the agent says a shell command is for (Claude Code's description,
// Codex's justification); it never joins the command.
std::optional<std::string> commandDescription(const ToolDescription& description, const Payload& payload) {
    const JSONValue* input = payload.dict("tool_input");
    const JSONValue* note = input ? input->get("description") : nullptr;
    const std::string* noteText = note ? note->stringValue() : nullptr;
    // A note that is missing, not text or empty is dropped, and so is one on a tool that is not a
    // shell or has no detail, since there is then no command line for it to explain.
    if (!noteText || noteText->empty() || !description.isShell || !description.detail) return std::nullopt;
    return *noteText;
}

}  // namespace

std::optional<ParsedHook> ClaudeStyleAdapter::read(std::string_view event, const Payload& payload, Date now) const {
    auto sessionId = payload.string("session_id");
    if (!sessionId) return std::nullopt;
    // The payload's own event name wins; the `event` argument only fills in when "hook_event_name"
    // is absent. sessionId is moved from here and must not be read below.
    HookFields fields{payload.string("hook_event_name").value_or(std::string(event)), std::move(*sessionId),
                      payload.string("cwd"), payload.string("transcript_path"), payload.string("model")};
    // Refers into `fields`, so it holds only until `fields` is moved into makeParsedHook(); the
    // lambda has run by then.
    const std::string& name = fields.hookEvent;
    auto tool = payload.string("tool_name");
    const JSONValue* input = payload.value("tool_input");

    // Called on the spot, so each case can simply return its row; an empty result means the event
    // is not recorded.
    auto row = [&]() -> std::optional<HookRow> {
        if (name == "SessionStart")
            return HookRow{EventKind::sessionStarted, payload.string("session_title"), payload.string("source")};
        if (name == "SessionEnd") return HookRow{EventKind::sessionEnded, std::nullopt, payload.string("reason")};
        // Must stay ahead of the general tool cases, which would turn the same payload into a
        // started tool or a held permission.
        if (name == "PreToolUse" || name == "PermissionRequest") {
            // A question to the user is shown as such and never held here.
            if (auto question = QuestionDescriber::question(tool, input))
                return HookRow{EventKind::notification, questionTitle(kind_, tool, input), question->recordText(),
                               "question"};
        }
        // A question thus leaves its notification without a toolFinished row after it.
        if (name == "PostToolUse" && QuestionDescriber::isQuestionTool(tool)) return std::nullopt;
        if (name == "PreToolUse" || name == "PostToolUse" || name == "PermissionRequest") {
            ToolDescription description = ToolDescriber::describe(tool, input);
            if (name == "PreToolUse") return HookRow{EventKind::toolStarted, description.title, description.detail, tool};
            if (name == "PostToolUse")
                return HookRow{EventKind::toolFinished, description.title, description.detail, tool};
            // Of the three tool events only this one gets a hold, so only here can an Allow or
            // Deny become a verdict in output().
            HookRow permission{EventKind::permissionRequested, description.title, description.detail, tool,
                               HoldKind::permission};
            permission.description = commandDescription(description, payload);
            return permission;
        }
        if (name == "UserPromptSubmit") return HookRow{EventKind::userPrompt, "You", payload.string("prompt")};
        // The reply hold keeps the turn's end open for a message from the user, which output()
        // hands back to the agent.
        if (name == "Stop")
            return HookRow{EventKind::turnFinished, "Finished the turn", payload.string("last_assistant_message"),
                           std::nullopt, HoldKind::reply};
        if (name == "Notification")
            return HookRow{EventKind::notification, payload.string("title"), payload.string("message")};
        if (name == "PreCompact")
            return HookRow{EventKind::compaction, "Compacting context",
                           firstOf(payload.string("trigger"), payload.string("matcher"))};
        if (name == "PostCompact")
            return HookRow{EventKind::compaction, "Context compacted",
                           firstOf(payload.string("trigger"), payload.string("matcher"))};
        if (name == "Interrupt") return HookRow{EventKind::interrupted, "Interrupted"};
        // Names are matched exactly, case included; any other event makes read() return nothing.
        return std::nullopt;
    }();
    if (!row) return std::nullopt;
    return makeParsedHook(kind_, std::move(fields), std::move(*row), now);
}

HookOutput ClaudeStyleAdapter::output(const ParsedHook& parsed, const std::optional<Decision>& decision) const {
    // Covers a hold that ended without an answer: neither allow nor deny is claimed on the user's
    // behalf.
    if (!decision) return HookOutput::silent();
    if (parsed.hold == HoldKind::permission) {
        JSONValue verdict = JSONValue::object();
        // A denial comes out as {"hookSpecificOutput": {"hookEventName": "PermissionRequest",
        // "decision": {"behavior": "deny", "message": "..."}}}; an approval has the same nesting
        // with "allow" and no message.
        if (const auto* deny = decision->as<Decision::Deny>()) {
            verdict.set("behavior", JSONValue::string("deny"));
            verdict.set("message", JSONValue::string(denyMessage(*deny, "Denied from Quillaro.")));
        } else if (decision->is<Decision::Allow>()) {
            verdict.set("behavior", JSONValue::string("allow"));
        } else {
            // A decision that is neither, such as a reply, does not settle a permission and must
            // not pass for an approval.
            return HookOutput::silent();
        }
        JSONValue specific = JSONValue::object();
        specific.set("hookEventName", JSONValue::string("PermissionRequest"));
        specific.set("decision", std::move(verdict));
        JSONValue answer = JSONValue::object();
        answer.set("hookSpecificOutput", std::move(specific));
        return jsonAnswer(answer);
    }
    if (parsed.hold == HoldKind::reply) {
        // At "Stop", "block" keeps the agent from ending its turn and "reason" tells it what to go
        // on with: the reply "run the tests" arrives as "Message from the user, sent via Quillaro:
        // run the tests".
        if (const auto* reply = decision->as<Decision::Reply>())
            return jsonAnswer({{"decision", "block"}, {"reason", "Message from the user, sent via Quillaro: " + reply->text}});
    }
    // Reached by rows without a hold, and by a reply hold that got an Allow or Deny.
    return HookOutput::silent();
}

HookOutput ClaudeStyleAdapter::failSafe(std::string_view) const { return HookOutput::silent(); }

bool ClaudeStyleAdapter::isFireAndForget(std::string_view event) const {
    return event == "SessionEnd" || event == "Interrupt";
}

// Judges by the name alone, so true means "may": a "PermissionRequest" that read() finds to be a
// question still gets no hold.
bool ClaudeStyleAdapter::mayHold(std::string_view event) const { return event == "PermissionRequest" || event == "Stop"; }

}  // namespace quillaro
