#include "core/service/chat_actions.h"

#include <signal.h>

#include <algorithm>
#include <mutex>

#include "core/base/text.h"
#include "core/service/process_probe.h"
#include "core/service/service_event.h"
#include "core/service/turn_probe.h"

namespace quillaro {

ChatActions::ChatActions(Parts parts, SessionContinuer continuer, const AgentProcesses& processes)
    : parts_(std::move(parts)), continuer_(std::move(continuer)), processes_(processes) {}

ChatActions::~ChatActions() { gate_->closeAndWait(); }

ReplyResult ChatActions::reply(const SessionKey& session, const std::string& text) {
    const std::string message(trimmed(text));
    if (message.empty()) return ReplyResult::cannotContinue("Nothing to send.");

    // The agent waits on a held hook: the text goes there. A refusal means
    // the hook was answered or has gone meanwhile.
    if (auto chat = parts_.store.session(session)) {
        auto held = std::find_if(chat->pending.begin(), chat->pending.end(),
                                 [](const PendingRequest& r) { return r.kind == PendingKind::reply; });
        if (held != chat->pending.end() && parts_.resolve(held->id, Decision::reply(message)))
            return ReplyResult::sent();
    }

    auto chat = parts_.store.session(session);
    if (!chat) return ReplyResult::cannotContinue("That chat isn't known to Quillaro any more.");
    if (chat->status == SessionStatus::working || !chat->pending.empty()) return ReplyResult::busy();
    if (session.agent == AgentKind::codex && heldByCodexElsewhere(*chat))
        return ReplyResult::cannotContinue(SessionContinuer::stillOpen(AgentKind::codex));

    // A run that fails at once must not report before the reply is logged:
    // the reply would then mark the chat working after its failure notice.
    auto logged = std::make_shared<std::mutex>();
    std::unique_lock logging(*logged);
    auto outcome = continuer_.continueChat(
        session.agent, session.id, chat->projectPath, message,
        [this, gate = gate_, logged, session, project = chat->projectPath](std::optional<std::string> error) {
            std::lock_guard afterLogging(*logged);
            if (!error) return;
            auto pass = gate->enter();
            if (!pass) return;
            AgentEvent notice = serviceEvent(session, EventKind::interrupted, parts_.clock.now(),
                                             "Couldn't continue this chat", std::move(error));
            notice.projectPath = project;
            parts_.store.apply(notice);
        });
    if (auto unavailable = outcome.as<SessionContinuer::Outcome::Unavailable>())
        return ReplyResult::cannotContinue(unavailable->text);
    parts_.store.logReply(session, message);
    logging.unlock();
    return ReplyResult::continuing();
}

bool ChatActions::heldByCodexElsewhere(const Session& chat) const {
    if (runningProcess(chat)) return true;
    return processes_.isCodexAppRunning();
}

SessionContinuer::Outcome ChatActions::startChat(AgentKind agent, const std::string& projectPath,
                                                 const std::string& text,
                                                 std::function<void(const std::string&)> onFailure) {
    const std::string message(trimmed(text));
    if (message.empty()) return SessionContinuer::Outcome::unavailable("Type the first message.");
    // The new chat itself arrives with its first hook calls.
    return continuer_.continueChat(agent, std::nullopt, projectPath, message,
                                   [onFailure = std::move(onFailure)](std::optional<std::string> error) {
                                       if (error && onFailure) onFailure(*error);
                                   });
}

std::optional<int32_t> ChatActions::runningProcess(const std::optional<Session>& chat) const {
    if (!chat || !chat->agentPid || !processes_.isAgentRunning(*chat->agentPid, chat->agent())) return std::nullopt;
    return chat->agentPid;
}

StopResult ChatActions::stopSession(const SessionKey& key) {
    if (!ProcessProbe::canStop(key.agent)) return StopResult::notSupported;
    auto chat = parts_.store.session(key);
    auto pid = runningProcess(chat);
    if (!pid) return StopResult::noProcess;
    if (!processes_.canInterrupt(*pid, key.agent)) return StopResult::notSupported;

    for (const auto& request : chat->pending)
        if (request.kind == PendingKind::permission)
            parts_.resolve(request.id, Decision::deny("Stopped from Quillaro."));
    processes_.sendSignal(*pid, SIGINT);
    parts_.store.apply(serviceEvent(key, EventKind::interrupted, parts_.clock.now(), "Stopped from Quillaro"));

    // An agent that carries on working (or was given a new prompt meanwhile)
    // is terminated; one that stopped its turn is left running.
    parts_.clock.runAfter(stopRecheckDelay, parts_.workQueue, [this, pid = *pid, key] {
        if (!processes_.isAgentRunning(pid, key.agent)) return;
        auto now = parts_.store.session(key);
        if (now && now->agentPid == pid && now->status == SessionStatus::working) processes_.sendSignal(pid, SIGTERM);
    });
    return StopResult::stopped;
}

EndResult ChatActions::endChat(const SessionKey& key) {
    std::optional<int32_t> closing;
    if (ProcessProbe::canStop(key.agent))
        if (auto pid = runningProcess(parts_.store.session(key)); pid && processes_.canInterrupt(*pid, key.agent))
            closing = pid;
    if (closing) {
        processes_.sendSignal(*closing, SIGINT);
        parts_.clock.runAfter(endRecheckDelay, parts_.workQueue, [this, pid = *closing, agent = key.agent] {
            if (processes_.isAgentRunning(pid, agent)) processes_.sendSignal(pid, SIGTERM);
        });
    }
    parts_.endSession(key, closing ? "Ended from Quillaro" : "Ended in Quillaro");

    // What the chat held at the end, so that a later hook call can tell
    // whether the user has written in the agent since: the transcript's
    // messages are counted among the chat's reads, before any such check.
    const Date now = parts_.clock.now();
    if (auto chat = parts_.store.session(key)) {
        std::vector<std::string> sent;
        for (const auto& item : chat->timeline)
            if (item.kind == TimelineKind::reply && item.detail() && now - item.time < recentReplyWindow)
                sent.emplace_back(*item.detail());
        parts_.store.markEndedByYou(key, now, std::nullopt, std::move(sent));
        if (chat->transcriptPath)
            parts_.reads.async(key, [this, key, path = *chat->transcriptPath, now](CallGate& owner) {
                const auto count = TurnProbe::userMessageCount(key.agent, path);
                auto pass = owner.enter();
                if (!pass || !count) return;
                // Unless the chat ended here again, or took up again, meanwhile.
                if (auto ended = parts_.store.chat(key); ended && ended->endedByYouAt == now)
                    parts_.store.setMessagesAtEnd(key, static_cast<int64_t>(*count));
            });
    }
    return closing ? EndResult::endedAndClosed : EndResult::endedHereOnly;
}

void ChatActions::eraseAllHistory() {
    // Each held hook is answered before its chat goes.
    for (const SharedSession& chat : parts_.store.chats()) {
        for (const auto& request : chat->pending) parts_.resolve(request.id, Decision::letStop());
        parts_.store.remove(chat->key);
    }
    parts_.activity.clear();
    // On the save queue, after any save already under way there, so that no
    // older snapshot lands after the empty list.
    auto saveEmpty = [this] { parts_.persistence.save({}); };
    if (parts_.saveQueue.isCurrent()) saveEmpty();
    else parts_.saveQueue.sync(saveEmpty);
    parts_.forgetChats();
    parts_.onActivityErased();
}

}  // namespace quillaro
