/*
 * Does the steps the adapters share: packing a call's fields and its row into a ParsedHook, and
 * printing answers as JSON. Fields and row are taken by value and their texts moved on, so a
 * caller hands over what it no longer needs. The pair form of jsonAnswer builds an object and
 * passes it to the other form, which sets the exit code.
 */
#include "core/hook/agent_adapter.h"

namespace quillaro {

ParsedHook makeParsedHook(AgentKind agent, HookFields fields, HookRow row, Date receivedAt) {
    AgentEvent event;
    event.agent = agent;
    event.sessionId = std::move(fields.sessionId);
    event.projectPath = std::move(fields.projectPath);
    event.kind = row.kind;
    event.title = std::move(row.title);
    event.detail = std::move(row.detail);
    // This flag and the decision type below both follow from the hold, so they agree; a new hold
    // kind needs its own case here.
    event.needsDecision = row.hold != HoldKind::none;
    switch (row.hold) {
        case HoldKind::none: event.decisionType = DecisionType::none; break;
        case HoldKind::permission: event.decisionType = DecisionType::permission; break;
        case HoldKind::reply: event.decisionType = DecisionType::reply; break;
    }
    event.receivedAt = receivedAt;
    event.transcriptPath = std::move(fields.transcriptPath);
    event.model = std::move(fields.model);
    event.toolName = std::move(row.toolName);
    event.hookEvent = std::move(fields.hookEvent);
    return ParsedHook{std::move(event), row.hold, std::move(row.workingFolder), std::move(row.description),
                      std::move(row.workspaceRoots)};
}

HookOutput jsonAnswer(const JSONValue& answer) { return {answer.compact(), 0}; }

HookOutput jsonAnswer(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    JSONValue object = JSONValue::object();
    for (const auto& [key, text] : members) object.set(key, JSONValue::string(std::string(text)));
    return jsonAnswer(object);
}

std::string denyMessage(const Decision::Deny& deny, std::string_view fallback) {
    return deny.message ? *deny.message : std::string(fallback);
}

}  // namespace quillaro
