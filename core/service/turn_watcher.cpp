/*
 * Finds chats that still count as working although the agent's records say their turn is over.
 * checkInterrupted picks the quiet ones and hands a look at each to ChatReads, read asks
 * TurnProbe, and noticeEnd checks the chat again before it applies an interrupted event to the
 * store.
 */
#include "core/service/turn_watcher.h"

#include "core/service/service_event.h"

namespace quillaro {
namespace {

// A working chat with nothing pending, quiet since `since`.
bool quietWorking(const Session& chat, Date since) {
    return chat.status == SessionStatus::working && chat.pending.empty() && chat.lastActivityAt <= since;
}

}  // namespace

TurnWatcher::TurnWatcher(SessionStore& store, const Clock& clock, std::filesystem::path home, ChatReads& reads)
    : store_(store), clock_(clock), home_(std::move(home)), reads_(reads) {}

void TurnWatcher::checkInterrupted() {
    const Date since = clock_.now() - kQuietBeforeCheck;
    for (const SharedSession& chat : store_.chats([since](const Session& c) { return quietWorking(c, since); }))
        reads_.asyncUnlessBusy(chat->key, [this, chat, home = home_](CallGate& owner) {
            const auto reading = read(*chat, home);
            if (!reading) return;
            // The records are read with no pass held; one is needed only to change the store, and
            // without it the reading is dropped.
            if (auto pass = owner.enter()) noticeEnd(*chat, *reading);
        });
}

std::optional<TurnReading> TurnWatcher::read(const Session& chat, const std::filesystem::path& home) {
    if (chat.agent() == AgentKind::antigravity) return TurnProbe::antigravity(chat.key.id, home);
    if (chat.transcriptPath) return TurnProbe::state(chat.agent(), *chat.transcriptPath);
    // An agent other than Antigravity cannot be looked at without a transcript path.
    return std::nullopt;
}

void TurnWatcher::noticeEnd(const Session& chat, const TurnReading& reading) {
    const Date now = clock_.now();
    // A hook since the look began speaks for the chat.
    const SharedSession current = store_.chat(chat.key);
    if (!current || current->lastActivityAt != chat.lastActivityAt || !quietWorking(*current, now - kQuietBeforeCheck))
        return;
    const bool antigravity = chat.agent() == AgentKind::antigravity;
    std::optional<std::string> notice;
    // A file changed more recently than kFinishedSettle gives no notice, as the agent may still be
    // writing.
    if (reading.state == TurnState::finished && now - reading.modified >= kFinishedSettle) notice = "Finished";
    // A transcript last written before the last hook speaks of an earlier turn.
    if (reading.state == TurnState::stopped && (antigravity || reading.modified > chat.lastActivityAt))
        notice = "Stopped in " + std::string(displayName(chat.agent()));
    // A running or unknown state ends here and leaves the chat as it is.
    if (!notice) return;
    store_.apply(serviceEvent(chat.key, EventKind::interrupted, now, *notice));
}

}  // namespace quillaro
