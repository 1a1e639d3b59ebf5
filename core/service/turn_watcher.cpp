#include "core/service/turn_watcher.h"

#include "core/service/service_event.h"
#include "core/service/turn_probe.h"

namespace quillaro {

TurnWatcher::TurnWatcher(SessionStore& store, const Clock& clock, std::filesystem::path home)
    : store_(store), clock_(clock), home_(std::move(home)) {}

void TurnWatcher::checkInterrupted() {
    const Date now = clock_.now();
    const auto quietWorking = [now](const Session& chat) {
        return chat.status == SessionStatus::working && chat.pending.empty() &&
               now - chat.lastActivityAt >= kQuietBeforeCheck;
    };
    for (const SharedSession& shared : store_.chats(quietWorking)) {
        const Session& chat = *shared;
        const bool antigravity = chat.agent() == AgentKind::antigravity;
        std::optional<TurnReading> reading;
        if (antigravity)
            reading = TurnProbe::antigravity(chat.key.id, home_);
        else if (chat.transcriptPath)
            reading = TurnProbe::state(chat.agent(), *chat.transcriptPath);
        if (!reading) continue;

        std::optional<std::string> notice;
        if (reading->state == TurnState::finished && now - reading->modified >= kFinishedSettle)
            notice = "Finished";
        // A transcript last written before the last hook speaks of an earlier turn.
        if (reading->state == TurnState::stopped && (antigravity || reading->modified > chat.lastActivityAt))
            notice = "Stopped in " + std::string(displayName(chat.agent()));
        if (!notice) continue;
        store_.apply(serviceEvent(chat.key, EventKind::interrupted, now, *notice));
    }
}

}  // namespace quillaro
