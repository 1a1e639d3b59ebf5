// The service's answer to one hook call: read it with the agent's adapter,
// keep the chat current, record activity, raise alerts, and answer at once or
// hold the call for the user.
#include "core/connections/hook_catalog.h"
#include "core/hook/adapters.h"
#include "core/hook/payload.h"
#include "core/service/background_work.h"
#include "core/service/quillaro_service.h"

namespace quillaro {
namespace {

// The alert of an event answered without a hold, if it has one.
std::optional<Alert> plainAlert(const AgentEvent& event, const SessionKey& key) {
    switch (event.kind) {
        case EventKind::turnFinished:
            return Alert{.kind = Alert::Kind::finished, .key = key, .title = "Finished", .detail = event.detail};
        case EventKind::notification:
            if (event.toolName != "question") return std::nullopt;
            return Alert{.kind = Alert::Kind::waitingReply,
                         .key = key,
                         .title = event.title.value_or("Waiting for you"),
                         .detail = event.detail,
                         .informational = true};
        case EventKind::error:
            return Alert{.kind = Alert::Kind::error, .key = key, .title = event.title.value_or("Error"), .detail = event.detail};
        default: return std::nullopt;
    }
}

}  // namespace

HookResponse QuillaroService::handle(const HookRequest& request, const ClientProbe& probe) {
    auto agent = fromRaw<AgentKind>(request.agent);
    if (!agent) return HookResponse{HookOutput::silent()};
    const AgentAdapter& adapter = Adapters::adapter(*agent);

    // Claude Code calls that carry Cursor's marker are Cursor's own runs of
    // Claude Code's hooks: answered safely and not counted.
    if (*agent == AgentKind::claude && request.payload.get("cursor_version"))
        return HookResponse{adapter.failSafe(request.event)};

    {
        std::lock_guard lock(lock_);
        lastEvent_[*agent] = clock_.now();
    }

    auto parsed = adapter.parse(request.event, Payload(request.payload), clock_);
    if (!parsed) {
        if (HookCatalog::installedEvents(*agent).count(request.event)) {
            {
                std::lock_guard lock(lock_);
                ++unreadable_[*agent];
            }
            notifyUpdate();
        }
        return HookResponse{adapter.failSafe(request.event)};
    }
    bool wasUnreadable = false;
    {
        std::lock_guard lock(lock_);
        int& count = unreadable_[*agent];
        wasUnreadable = count > 0;
        count = 0;
    }
    if (wasUnreadable) notifyUpdate();

    const SessionKey key{parsed->event.agent, parsed->event.sessionId};
    const HookOutput plainAnswer = adapter.output(*parsed, std::nullopt);

    // A chat the user ended here takes only a new start or a new prompt,
    // unless the user has written in the agent itself since.
    if (auto chat = store_.session(key); chat && chat->endedByYouAt) {
        EventKind kind = parsed->event.kind;
        if (kind != EventKind::sessionStarted && kind != EventKind::userPrompt) {
            if (!hasWrittenAgain(*chat)) return HookResponse{plainAnswer};
            store_.clearEndedByYou(key);
        }
    }

    bool background = false;
    {
        std::lock_guard lock(lock_);
        if (BackgroundWork::isInternal(parsed->event, userHome_)) backgroundRuns_.insert(key);
        background = backgroundRuns_.count(key) > 0;
    }
    if (background) {
        if (store_.session(key)) store_.remove(key);
        return HookResponse{adapter.output(ParsedHook{parsed->event, HoldKind::none, std::nullopt}, std::nullopt)};
    }

    // One copy of the settings serves the whole call, a hold included.
    const QuillaroSettings settings = settings_.current();
    AgentEvent event = parsed->event;
    event.receivedAt = clock_.now();

    // Antigravity's hooks carry neither prompts nor answers: its step
    // records do. A finished turn shows the last answer found there, else
    // the chat's last message.
    if (*agent == AgentKind::antigravity) {
        const bool atEndOfTurn = event.kind == EventKind::turnFinished;
        std::optional<std::string> answer = syncAntigravity(event, atEndOfTurn);
        if (atEndOfTurn) {
            auto chat = store_.session(key);
            event.detail = answer ? answer : chat ? chat->lastMessage : std::nullopt;
        }
    }

    switch (parsed->hold) {
        case HoldKind::permission:
            switch (settings.gating.evaluate(event, parsed->workingFolder)) {
                case GatingPolicy::Verdict::allowSilently: {
                    record(event, TimelineKind::tool, "Allowed (read-only): " + event.title.value_or("command"));
                    AgentEvent started = event;
                    started.kind = EventKind::toolStarted;
                    started.needsDecision = false;
                    started.decisionType = DecisionType::none;
                    store_.apply(started);
                    noteSession(key, request.host, request.agentPid);
                    return HookResponse{adapter.output(*parsed, Decision::allow())};
                }
                case GatingPolicy::Verdict::ask:
                    return HookResponse{holdForUser(*parsed, event, HoldKind::permission, adapter, probe, settings,
                                                    request.host, request.agentPid)};
                case GatingPolicy::Verdict::passThrough: break;
            }
            break;
        case HoldKind::reply:
            if (!settings.gating.paused && !request.noHold)
                return HookResponse{holdForUser(*parsed, event, HoldKind::reply, adapter, probe, settings,
                                                request.host, request.agentPid)};
            break;
        case HoldKind::none: break;
    }

    // Answered at once.
    if (event.kind == EventKind::sessionEnded) {
        if (auto chat = store_.session(key))
            for (const auto& pending : chat->pending) broker_.resolve(pending.id, Decision::letStop());
    }
    Session chat = store_.apply(event);
    record(event);
    noteSession(key, request.host, request.agentPid);
    if (auto alert = plainAlert(event, chat.key)) raiseAlert(*alert);
    return HookResponse{plainAnswer};
}

}  // namespace quillaro
