#include "core/service/request_holder.h"

#include <algorithm>

#include "core/hook/payload_limits.h"
#include "core/model/tool_describer.h"
#include "core/service/tool_call.h"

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

std::optional<Decision> RequestHolder::hold(const SessionKey& key, const Hold& hold) {
    const AgentEvent& event = hold.event;
    const bool permission = hold.kind == HoldKind::permission;
    PendingRequest request;
    request.id = UUID::random();
    request.kind = permission ? PendingKind::permission : PendingKind::reply;
    // Bounded in bytes too: what the user is shown of it reaches an interface thread.
    request.title = PayloadLimits::bounded(event.title.value_or(permission ? "Permission needed" : "Finished"));
    if (event.detail) request.detail = PayloadLimits::bounded(*event.detail);
    request.holdsShellCommand = permission && ToolDescriber::isShellTool(event.toolName) && event.detail.has_value();
    if (request.holdsShellCommand && hold.description) request.description = PayloadLimits::bounded(*hold.description);
    request.askedBecause = hold.askedBecause;
    request.createdAt = parts_.clock.now();
    request.deadline = parts_.clock.now() + hold.timeout;

    // Open for answers before the request reaches the chat and its alert:
    // an answer given at once, or the request leaving the chat at once, is
    // kept for the wait below.
    const std::optional<ToolCall> asked = ToolCall::of(hold.payload);
    if (permission && asked) started_.bind(key, request.id, *asked);
    held_.add(request.id, {.key = key, .kind = request.kind, .agent = asked ? asked->agent : std::nullopt});
    parts_.broker.expect(request.id);
    parts_.store.addPending(request, key);
    if (parts_.store.chat(key))
        parts_.raiseAlert(Alert{.kind = permission ? Alert::Kind::needsPermission : Alert::Kind::waitingReply,
                                .key = key,
                                .title = request.title,
                                .detail = request.detail,
                                .requestId = request.id,
                                .turnEnded = !permission});
    if (hold.onShown) hold.onShown();

    auto result = parts_.broker.wait(request.id, hold.timeout, [&] { return hold.isGone && hold.isGone(); });

    HoldEnd end{SessionStore::Outcome::withdrawn(), std::nullopt};  // answered in the agent
    const HoldEnd gone{SessionStore::Outcome::abandoned(), std::nullopt};
    // Once more after the answer (given before the wait began, or the
    // helper leaving just after it): a helper that has hung up never gets it.
    if (auto decided = result.as<DecisionBroker::Result::Decided>())
        end = hold.isGone && hold.isGone() ? gone : endOf(decided->decision);
    else if (result.is<DecisionBroker::Result::Stopped>()) end = {SessionStore::Outcome::letGo(), std::nullopt};
    else if (result.is<DecisionBroker::Result::TimedOut>())
        end = {SessionStore::Outcome::timedOut(), Decision::timeout(), true};
    else if (result.is<DecisionBroker::Result::ClientGone>())
        end = gone;

    // Before the helper has the answer, so before the call can run.
    if (permission) started_.ended(key, request.id, end.decision && end.decision->is<Decision::Deny>());

    // The request as its chat shows it now: an answer read during the hold
    // may have filled in its detail.
    if (auto shown = pendingRequest(parts_.store, key, request.id)) request = *shown;
    parts_.store.resolvePending(request.id, key, end.outcome);
    parts_.requestEnded(EndedRequest{key, request, end.outcome});
    if (end.finishedTurn && !permission && parts_.store.chat(key))
        parts_.raiseAlert(Alert{.kind = Alert::Kind::finished, .key = key, .title = "Finished", .detail = request.detail});
    held_.remove(request.id);
    return end.decision;
}

void RequestHolder::releaseDropped(const StoreChange& change) {
    // A request that left its chat unanswered (an interruption, an end, a
    // removal) ends as if the user let the agent stop.
    for (const auto& request : change.dropped) parts_.broker.resolve(request.id, Decision::letStop());
}

bool RequestHolder::resolveFirst(const SessionKey& key, PendingKind kind, const Decision& decision) {
    auto chat = parts_.store.chat(key);
    if (!chat) return false;
    auto request = std::find_if(chat->pending.begin(), chat->pending.end(),
                                [&](const PendingRequest& r) { return r.kind == kind; });
    return request != chat->pending.end() && parts_.broker.resolve(request->id, decision);
}

void RequestHolder::releaseAnsweredInAgent(const SessionKey& key, EventKind kind, const SharedPayload& payload) {
    std::vector<UUID> answered;
    switch (kind) {
        case EventKind::toolStarted:
            if (auto announced = ToolCall::of(payload)) started_.note(key, *announced);
            return;
        case EventKind::toolFinished:
            if (auto call = ToolCall::of(payload))
                if (auto request = started_.ran(key, *call)) answered.push_back(*request);
            break;
        case EventKind::userPrompt:
        case EventKind::turnFinished: {
            // The turn's calls are over, and with them whatever of it was
            // held, but for the sub-agents that run on beside the main agent.
            const SubagentsGoingOn goingOn =
                kind == EventKind::userPrompt ? SubagentsGoingOn::every() : SubagentsGoingOn::listedIn(*payload);
            started_.forget(key, goingOn);
            answered = held_.ofChat(key, [&](const HeldRequests::Held& held) { return !goingOn.includes(held.agent); });
            break;
        }
        default: return;
    }
    // The receipt goes in before the event that showed the answer; the held
    // call then ends with the agent's neutral answer and its helper exits.
    for (const UUID& id : answered)
        if (parts_.broker.withdraw(id)) parts_.store.resolvePending(id, key, SessionStore::Outcome::withdrawn());
}

void RequestHolder::releaseAtSessionEnd(const SessionKey& key) {
    started_.forget(key);
    // As releaseAnsweredInAgent, the receipt goes in before the end does.
    for (const UUID& id : held_.ofChat(key))
        if (parts_.broker.resolve(id, Decision::letStop())) parts_.store.resolvePending(id, key, SessionStore::Outcome::letStop());
}

bool RequestHolder::answerPermission(const SessionKey& session, bool allow, std::optional<std::string> message) {
    return resolveFirst(session, PendingKind::permission, allow ? Decision::allow() : Decision::deny(std::move(message)));
}

bool RequestHolder::letStop(const SessionKey& session) {
    return resolveFirst(session, PendingKind::reply, Decision::letStop());
}

bool RequestHolder::answerRequest(const UUID& requestId, const Decision& decision) {
    auto held = held_.find(requestId);
    return held && fits(decision, held->kind) && parts_.broker.resolve(requestId, decision);
}

std::vector<PendingItem> RequestHolder::pendingRequests() const {
    std::vector<PendingItem> items;
    for (const SharedSession& chat : parts_.store.chats([](const Session& chat) { return !chat.pending.empty(); }))
        for (const auto& request : chat->pending) items.push_back({*chat, request});
    std::stable_sort(items.begin(), items.end(),
                     [](const PendingItem& a, const PendingItem& b) { return a.request.createdAt < b.request.createdAt; });
    return items;
}

}  // namespace quillaro
