#include "core/service/hook_handler.h"

#include <condition_variable>

#include "core/connections/hook_catalog.h"
#include "core/hook/adapters.h"
#include "core/hook/payload.h"
#include "core/records/title_resolver.h"
#include "core/service/activity_recording.h"
#include "core/service/background_work.h"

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

// Claude Code leaves a request's helper running when its own dialog is
// answered, and Codex may ask in its own window too: for them, later events
// of a chat can show that a held request was answered there.
bool answersInItsOwnWindow(AgentKind agent) { return agent == AgentKind::claude || agent == AgentKind::codex; }

}  // namespace

HookResponse HookHandler::handle(const HookRequest& request, const ClientProbe& probe) {
    auto agent = fromRaw<AgentKind>(request.agent);
    if (!agent) return HookResponse{HookOutput::silent()};
    const AgentAdapter& adapter = Adapters::adapter(*agent);

    // Claude Code calls that carry Cursor's marker are Cursor's own runs of
    // Claude Code's hooks: answered safely and not counted.
    if (*agent == AgentKind::claude && request.payload->get("cursor_version"))
        return HookResponse{adapter.failSafe(request.event)};

    auto parsed = readCall(*agent, adapter, request);
    if (!parsed) return HookResponse{adapter.failSafe(request.event)};

    const SessionKey key{parsed->event.agent, parsed->event.sessionId};
    // A call answered before its work was done may still be at it.
    ChatTurns::Turn turn = turns_.take(key);
    if (!acceptsAfterEnd(key, parsed->event.kind) || staysRemoved(key, parsed->event.kind))
        return HookResponse{adapter.output(*parsed, std::nullopt)};
    if (isBackgroundRun(parsed->event, key)) {
        if (parts_.store.chat(key)) parts_.store.remove(key);
        return HookResponse{adapter.output(ParsedHook{parsed->event, HoldKind::none, std::nullopt}, std::nullopt)};
    }

    if (answersInItsOwnWindow(*agent)) parts_.requests.releaseAnsweredInAgent(key, parsed->event.kind, request.payload);

    // The call's event is the parsed hook's own: its time and an Antigravity
    // turn's answer, set on it below, are nothing the adapter's answer reads.
    HookCall call{request, probe, turn, adapter, *parsed, parsed->event, key, parts_.settings.snapshot()};
    call.event.receivedAt = parts_.clock.now();
    if (*agent == AgentKind::antigravity) syncSteps(call);

    switch (parsed->hold) {
        case HoldKind::permission: return handlePermissionCall(call);
        case HoldKind::reply: return handleReplyCall(call);
        case HoldKind::none: break;
    }
    return answerAtOnce(call);
}

std::optional<ParsedHook> HookHandler::readCall(AgentKind agent, const AgentAdapter& adapter,
                                                const HookRequest& request) {
    {
        std::lock_guard lock(lock_);
        lastEvent_[agent] = parts_.clock.now();
    }
    auto parsed = adapter.parse(request.event, Payload(*request.payload), parts_.clock);
    // Unreadable calls of an installed event in a row mean the hooks need
    // reconnecting; the first readable one clears that.
    bool changed = false;
    {
        std::lock_guard lock(lock_);
        int& count = unreadable_[agent];
        if (!parsed && HookCatalog::installedEvents(agent).count(request.event)) {
            ++count;
            changed = true;
        } else if (parsed) {
            changed = count > 0;
            count = 0;
        }
    }
    if (changed) parts_.notifyUpdate();
    return parsed;
}

bool HookHandler::acceptsAfterEnd(const SessionKey& key, EventKind kind) {
    // A chat the user ended here takes only a new start or a new prompt,
    // until the user is found to have written in the agent itself since.
    auto chat = parts_.store.chat(key);
    if (!chat || !chat->endedByYouAt || kind == EventKind::sessionStarted || kind == EventKind::userPrompt)
        return true;
    return writtenAgain(key);
}

bool HookHandler::writtenAgain(const SessionKey& key) {
    {
        std::lock_guard lock(lock_);
        // One check at a time per chat: while one is stuck, later events are dropped.
        if (!writeChecks_.insert(key).second) return false;
    }
    auto found = std::make_shared<std::atomic<bool>>(false);
    // This event is decided on what the check finds (Cursor sends no prompt:
    // the first event after the user wrote in it may be the turn's end, to be
    // held). A check that takes longer drops it, and once it finds a new
    // message the chat takes the next ones.
    const bool inTime = readInTime(key, kAgentFileWait, [this, key, found](CallGate& owner) {
        SharedSession chat;
        {
            auto pass = owner.enter();
            if (!pass) return;
            {
                std::lock_guard lock(lock_);
                writeChecks_.erase(key);
            }
            chat = parts_.store.chat(key);
            if (!chat || !chat->endedByYouAt || !parts_.notes.dueForWriteCheck(*chat)) return;
        }
        const auto lines = ChatNotes::userMessages(*chat);
        auto pass = owner.enter();
        if (pass && parts_.notes.writtenSinceEnd(*chat, lines)) {
            parts_.store.clearEndedByYou(key);
            *found = true;
        }
    });
    return inTime && *found;
}

bool HookHandler::readInTime(const SessionKey& key, double seconds, ChatReads::Read read,
                             std::function<void()> late) {
    struct Done {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        bool gaveUp = false;
    };
    auto done = std::make_shared<Done>();
    // A chat whose reads are stuck is not waited for.
    const bool asked = parts_.reads.async(key, [done, read = std::move(read), late = std::move(late)](CallGate& owner) {
        read(owner);
        bool unwaited = false;
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
            unwaited = done->gaveUp;
            done->ran.notify_all();
        }
        if (!unwaited || !late) return;
        if (auto pass = owner.enter()) late();
    });
    if (!asked) return false;
    std::unique_lock lock(done->mutex);
    const bool inTime = done->ran.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done->done; });
    // Under the same lock as the read's end: either the caller takes what
    // was read, or `late` does.
    if (!inTime) done->gaveUp = true;
    return inTime;
}

bool HookHandler::isBackgroundRun(const AgentEvent& event, const SessionKey& key) {
    std::lock_guard lock(lock_);
    if (BackgroundWork::isInternal(event, parts_.userHome)) backgroundRuns_.insert(key);
    return backgroundRuns_.count(key) > 0;
}

bool HookHandler::staysRemoved(const SessionKey& key, EventKind kind) {
    std::lock_guard lock(lock_);
    if (!removed_.count(key)) return false;
    if (kind != EventKind::sessionStarted && kind != EventKind::userPrompt) return true;
    removed_.erase(key);
    return false;
}

void HookHandler::noteRemoved(const SessionKey& key) {
    std::lock_guard lock(lock_);
    removed_.insert(key);
}

void HookHandler::syncSteps(HookCall& call) {
    // Antigravity's hooks carry neither prompts nor answers: its step
    // records do. They are read first, so that this turn's prompt comes
    // before the event in the chat and a finished turn (its alert, its held
    // request) shows this turn's answer.
    const bool turnEnd = call.event.kind == EventKind::turnFinished;
    auto answer = std::make_shared<std::optional<std::string>>();
    bool readNow = false;
    {
        std::lock_guard lock(lock_);
        // While one read of the chat is stuck, later calls do not wait on it.
        readNow = stepReads_.insert(call.key).second;
    }
    call.stepsRead = readNow && readInTime(
                                    call.key, kAgentFileWait,
                                    [this, key = call.key, event = call.event, turnEnd, answer](CallGate& owner) {
                                        *answer = parts_.steps.readNow(event, turnEnd, owner);
                                        auto pass = owner.enter();
                                        if (!pass) return;
                                        std::lock_guard lock(lock_);
                                        stepReads_.erase(key);
                                    },
                                    // The read moved the chat's step mark past the answer: the
                                    // follow-up read of this turn's end finds it there.
                                    [this, key = call.key, turnEnd, answer] {
                                        if (turnEnd && *answer) parts_.steps.keepLateAnswer(key, **answer);
                                    });
    if (!turnEnd) return;
    if (call.stepsRead && *answer) {
        call.event.detail = *answer;
        return;
    }
    // Steps not read in time show what the chat knows until they are.
    auto chat = parts_.store.chat(call.key);
    call.event.detail = chat ? chat->lastMessage : std::nullopt;
}

void HookHandler::followSteps(const HookCall& call) {
    if (call.key.agent != AgentKind::antigravity || call.stepsRead) return;
    std::optional<StepFollower::TurnEnd> end;
    if (call.event.kind == EventKind::turnFinished)
        end = StepFollower::TurnEnd{.finishedAt = call.event.receivedAt, .shown = call.event.detail};
    parts_.steps.follow(call.event, end);
}

HookResponse HookHandler::handlePermissionCall(const HookCall& call) {
    const GatingPolicy& gating = call.settings->gating;
    const auto& folder = call.parsed.workingFolder;
    const auto& roots = call.parsed.workspaceRoots;
    auto judged = gating.judge(call.event, folder, call.request.environment, roots);
    switch (judged.verdict) {
        case GatingPolicy::Verdict::allowSilently: return allowReadOnly(call);
        case GatingPolicy::Verdict::ask: return holdCall(call, HoldKind::permission, std::move(judged.askedBecause));
        case GatingPolicy::Verdict::passThrough: break;
    }
    return answerAtOnce(call);
}

HookResponse HookHandler::handleReplyCall(const HookCall& call) {
    if (call.settings->gating.paused || call.request.noHold) return answerAtOnce(call);
    return holdCall(call, HoldKind::reply);
}

HookResponse HookHandler::holdCall(const HookCall& call, HoldKind kind, std::optional<std::string> askedBecause) {
    parts_.store.apply(call.event);
    record(call.event);
    parts_.notes.note(call.key, call.request.host, call.request.agentPid);
    call.turn.release();
    const bool permission = kind == HoldKind::permission;
    auto decision = parts_.requests.hold(
        call.key, {.event = call.event,
                   .kind = kind,
                   .timeout = permission ? call.settings->permissionTimeoutSeconds : call.settings->replyTimeoutSeconds,
                   .payload = call.request.payload,
                   .description = call.parsed.description,
                   .askedBecause = std::move(askedBecause),
                   .isGone = [&] { return call.probe.isDisconnected(); },
                   .onShown = [&] { followSteps(call); }});
    return HookResponse{decision ? call.adapter.output(call.parsed, *decision)
                                 : call.adapter.failSafe(call.event.hookEvent)};
}

HookResponse HookHandler::allowReadOnly(const HookCall& call) {
    record(call.event, TimelineKind::tool, "Allowed (read-only): " + call.event.title.value_or("command"));
    AgentEvent started = call.event;
    started.kind = EventKind::toolStarted;
    started.needsDecision = false;
    started.decisionType = DecisionType::none;
    parts_.store.apply(started);
    parts_.notes.note(call.key, call.request.host, call.request.agentPid);
    followSteps(call);
    return HookResponse{call.adapter.output(call.parsed, Decision::allow())};
}

HookResponse HookHandler::answerAtOnce(const HookCall& call) {
    // The answer owes nothing to what follows: the agent goes on meanwhile.
    const HookResponse answer{call.adapter.output(call.parsed, std::nullopt)};
    call.probe.answer(answer);
    if (call.event.kind == EventKind::sessionEnded) parts_.requests.releaseAtSessionEnd(call.key);
    const SharedSession chat = parts_.store.apply(call.event);
    // A prompt names a chat that has no title yet at once, before its transcript has it.
    if (call.event.kind == EventKind::userPrompt && !chat->title && call.event.detail)
        if (auto title = TitleResolver::fromMessage(*call.event.detail)) parts_.store.setTitle(*title, chat->key);
    record(call.event);
    parts_.notes.note(call.key, call.request.host, call.request.agentPid);
    if (auto alert = plainAlert(call.event, chat->key)) parts_.raiseAlert(*alert);
    followSteps(call);
    return answer;
}

void HookHandler::record(const AgentEvent& event, std::optional<TimelineKind> kindOverride,
                         std::optional<std::string> text) {
    if (auto line = activityRecord(event, kindOverride, text)) parts_.activity.append(*line);
}

std::optional<Date> HookHandler::lastCallDate(AgentKind agent) const {
    std::lock_guard lock(lock_);
    if (auto found = lastEvent_.find(agent); found != lastEvent_.end()) return found->second;
    return std::nullopt;
}

bool HookHandler::needsUpdate(AgentKind agent) const {
    std::lock_guard lock(lock_);
    auto found = unreadable_.find(agent);
    return found != unreadable_.end() && found->second > 2;
}

void HookHandler::forgetChats() {
    std::lock_guard lock(lock_);
    backgroundRuns_.clear();
    removed_.clear();
}

}  // namespace quillaro
