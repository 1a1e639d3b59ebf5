// Holding a hook call for the user: the chat shows a pending request and the
// user is alerted while the call's thread waits in the broker, until the
// user answers, the time-out passes or the hook helper hangs up.
#include <algorithm>

#include "core/model/tool_describer.h"
#include "core/service/quillaro_service.h"

namespace quillaro {
namespace {

// How a hold ended, as recorded in the chat and answered to the agent.
struct HoldEnd {
    SessionStore::Outcome outcome;
    std::optional<Decision> decision;  // absent: the adapter's safe default
    bool finishedTurn = false;         // the agent may stop now: "Finished" for a reply hold
};

HoldEnd endOf(const Decision& decision) {
    return std::visit(
        [&](const auto& answer) -> HoldEnd {
            using Case = std::decay_t<decltype(answer)>;
            if constexpr (std::is_same_v<Case, Decision::Deny>) return {SessionStore::Outcome::denied(), decision};
            else if constexpr (std::is_same_v<Case, Decision::Reply>)
                return {SessionStore::Outcome::replied(answer.text), decision};
            else if constexpr (std::is_same_v<Case, Decision::Allow>) return {SessionStore::Outcome::allowed(), decision};
            else if constexpr (std::is_same_v<Case, Decision::LetStop>)
                return {SessionStore::Outcome::letStop(), decision, true};
            else return {SessionStore::Outcome::timedOut(), decision};
        },
        decision.value);
}

bool fits(const Decision& decision, PendingKind kind) {
    if (decision.is<Decision::Allow>() || decision.is<Decision::Deny>()) return kind == PendingKind::permission;
    if (decision.is<Decision::Reply>() || decision.is<Decision::LetStop>()) return kind == PendingKind::reply;
    return false;
}

// The pending request `id` as the chat now holds it.
std::optional<PendingRequest> pendingRequest(const SessionStore& store, const SessionKey& key, const UUID& id) {
    auto chat = store.chat(key);
    if (!chat) return std::nullopt;
    for (const PendingRequest& request : chat->pending)
        if (request.id == id) return request;
    return std::nullopt;
}

}  // namespace

HookOutput QuillaroService::holdForUser(const HookCall& call, HoldKind kind) {
    const AgentEvent& event = call.event;
    const QuillaroSettings& settings = call.settings;
    const SessionKey& key = call.key;
    const bool permission = kind == HoldKind::permission;
    store_.apply(event);
    record(event);
    noteSession(key, call.request.host, call.request.agentPid);

    const double timeout = permission ? settings.permissionTimeoutSeconds : settings.replyTimeoutSeconds;
    PendingRequest request;
    request.id = UUID::random();
    request.kind = permission ? PendingKind::permission : PendingKind::reply;
    request.title = event.title.value_or(permission ? "Permission needed" : "Finished");
    request.detail = event.detail;
    request.holdsShellCommand = permission && ToolDescriber::isShellTool(event.toolName) && event.detail.has_value();
    if (request.holdsShellCommand) request.description = call.parsed.description;
    request.createdAt = clock_.now();
    request.deadline = clock_.now() + timeout;

    // Open for answers before the request reaches the chat and its alert:
    // an answer given at once, or the request leaving the chat at once, is
    // kept for the wait below.
    held_.add(request.id, {.key = key,
                           .kind = request.kind,
                           .call = permission ? ToolCall::of(call.request.payload) : std::nullopt});
    broker_.expect(request.id);
    store_.addPending(request, key);
    if (store_.chat(key))
        raiseAlert(Alert{.kind = permission ? Alert::Kind::needsPermission : Alert::Kind::waitingReply,
                         .key = key,
                         .title = request.title,
                         .detail = request.detail,
                         .requestId = request.id,
                         .turnEnded = !permission});
    followSteps(call);

    auto result = broker_.wait(request.id, timeout, [&] { return call.probe.isDisconnected(); });

    HoldEnd end{SessionStore::Outcome::withdrawn(), std::nullopt};  // answered in the agent, or the service stops
    if (auto decided = result.as<DecisionBroker::Result::Decided>()) end = endOf(decided->decision);
    else if (result.is<DecisionBroker::Result::TimedOut>())
        end = {SessionStore::Outcome::timedOut(), Decision::timeout(), true};
    else if (result.is<DecisionBroker::Result::ClientGone>())
        end = {SessionStore::Outcome::abandoned(), std::nullopt};

    // The request as its chat shows it now: an answer read during the hold
    // may have filled in its detail.
    if (auto shown = pendingRequest(store_, key, request.id)) request = *shown;
    store_.resolvePending(request.id, key, end.outcome);
    notifyRequestEnded(EndedRequest{key, request, end.outcome});
    if (end.finishedTurn && !permission && store_.chat(key))
        raiseAlert(Alert{.kind = Alert::Kind::finished, .key = key, .title = "Finished", .detail = request.detail});
    held_.remove(request.id);
    return end.decision ? call.adapter.output(call.parsed, *end.decision) : call.adapter.failSafe(event.hookEvent);
}

void QuillaroService::releaseDropped(const StoreChange& change) {
    // A request that left its chat unanswered (an interruption, an end, a
    // removal) ends as if the user let the agent stop.
    for (const auto& request : change.dropped) broker_.resolve(request.id, Decision::letStop());
}

bool QuillaroService::resolveFirst(const SessionKey& key, PendingKind kind, const Decision& decision) {
    auto chat = store_.chat(key);
    if (!chat) return false;
    auto request = std::find_if(chat->pending.begin(), chat->pending.end(),
                                [&](const PendingRequest& r) { return r.kind == kind; });
    return request != chat->pending.end() && broker_.resolve(request->id, decision);
}

void QuillaroService::releaseAnsweredInAgent(const SessionKey& key, EventKind kind, const JSONValue& payload) {
    // Most events come with nothing held in their chat: the tool call is read
    // only when something is.
    std::optional<std::optional<ToolCall>> call;
    auto answered = held_.ofChat(key, [&](const HeldRequests::Held& held) {
        if (!call) call = ToolCall::of(payload);
        return held.isAnsweredBy(kind, *call);
    });
    // The receipt goes in before the event that showed the answer; the held
    // call then ends with the agent's neutral answer and its helper exits.
    for (const UUID& id : answered)
        if (broker_.withdraw(id)) store_.resolvePending(id, key, SessionStore::Outcome::withdrawn());
}

void QuillaroService::releaseAtSessionEnd(const SessionKey& key) {
    // As releaseAnsweredInAgent, the receipt goes in before the end does.
    for (const UUID& id : held_.ofChat(key))
        if (broker_.resolve(id, Decision::letStop())) store_.resolvePending(id, key, SessionStore::Outcome::letStop());
}

bool QuillaroService::answerPermission(const SessionKey& session, bool allow, std::optional<std::string> message) {
    return resolveFirst(session, PendingKind::permission, allow ? Decision::allow() : Decision::deny(std::move(message)));
}

bool QuillaroService::letStop(const SessionKey& session) {
    return resolveFirst(session, PendingKind::reply, Decision::letStop());
}

bool QuillaroService::answerRequest(const UUID& requestId, const Decision& decision) {
    auto held = held_.find(requestId);
    return held && fits(decision, held->kind) && broker_.resolve(requestId, decision);
}

std::vector<QuillaroService::PendingItem> QuillaroService::pendingRequests() const {
    std::vector<PendingItem> items;
    for (const SharedSession& chat : store_.chats([](const Session& chat) { return !chat.pending.empty(); }))
        for (const auto& request : chat->pending) items.push_back({*chat, request});
    std::stable_sort(items.begin(), items.end(),
                     [](const PendingItem& a, const PendingItem& b) { return a.request.createdAt < b.request.createdAt; });
    return items;
}

}  // namespace quillaro
