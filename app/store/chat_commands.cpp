/*
 * Turns each user action on a chat into a store call followed by a one-line notice. A reply first
 * gets a plan from ChatReplies: a refused plan ends at once, a live chat is answered directly, and
 * a chat that is over goes to the background and is settled when the result comes back. A text
 * held back for a sign-in waits in pendingSend_ until connectAgent succeeds and sends it through
 * reply again.
 */
#include "app/store/chat_commands.h"

#include <QPointer>

#include "core/service/session_continuer.h"

namespace quillaro::app {

ChatCommands::ChatCommands(AppStore& store, NoticeBoard& notices, Scheduler& scheduler, std::function<void()> refused)
    : store_(store), notices_(notices), refused_(std::move(refused)), allowConfirm_(scheduler) {}

void ChatCommands::decide(const UUID& chat, bool allow) {
    // Read before acting, because the action can change the chat's record; an unknown id still
    // reaches the store but shows no notice.
    auto record = store_.session(chat);
    const bool resolved = store_.decide(chat, allow);
    if (record) notices_.flash(ActionNotices::decided(record->agent, allow, resolved, chat));
}

void ChatCommands::allowPressed(const UUID& chat) {
    auto record = store_.session(chat);
    // press is consulted only while a permission is waiting; when it returns false the command is
    // merely armed and nothing is decided.
    if (record && record->status == SessionStatus::needsPermission && !allowConfirm_.press(*record)) {
        if (refused_) refused_();
        return;
    }
    decide(chat, true);
}

void ChatCommands::stop(const UUID& chat) {
    auto record = store_.session(chat);
    const StopResult result = store_.stop(chat);
    if (record) notices_.flash(ActionNotices::stopped(record->agent, result, chat));
}

void ChatCommands::end(const UUID& chat) {
    auto record = store_.session(chat);
    const EndResult result = store_.end(chat);
    if (record) notices_.flash(ActionNotices::ended(record->agent, result, chat));
}

ChatReplies::ContinuePlan ChatCommands::continuePlan(const Session& chat) const {
    // An agent with no entry yields nullopt, meaning unknown, which does not block a reply.
    const auto& signedIn = store_.agents().signedIn();
    auto recorded = signedIn.find(chat.agent);
    return ChatReplies::continuePlan(chat, SessionContinuer::supports(kindOf(chat.agent)),
                                     recorded == signedIn.end() ? std::nullopt : std::optional<bool>(recorded->second));
}

bool ChatCommands::reply(const UUID& chat, const QString& text) {
    auto record = store_.session(chat);
    if (!record) return false;
    const auto plan = continuePlan(*record);
    if (plan != ChatReplies::ContinuePlan::replyNow)
        return settle(ChatReplies::refused(plan, record->agent, chat), record->agent, chat, text);
    if (!ChatReplies::isOver(*record))
        return settle(ChatReplies::answered(store_.reply(chat, text), record->agent, chat), record->agent, chat, text);

    // Continuing a chat that is over asks the agent's tool first: the text is
    // on its way at once, and what became of it shows when the tool answers.
    // One that could not be sent is kept.
    notices_.flash(ChatReplies::answered(ReplyResult::continuing(), record->agent, chat).notice);
    // The store may answer after this object is gone, so the callback holds a guarded pointer and
    // its own copies of the text and agent.
    QPointer<ChatCommands> self(this);
    store_.replyInBackground(chat, text, [self, chat, text, agent = record->agent](ReplyResult result) {
        if (!self) return;
        const auto outcome = ChatReplies::answered(result, agent, chat);
        // A text not handed over ends up in one place: pendingSend_ when it waits for a sign-in,
        // otherwise the chat's draft.
        if (!self->settle(outcome, agent, chat, text) && !outcome.keepText) self->store_.keepUnsent(chat, text);
    });
    return true;
}

bool ChatCommands::settle(const ChatReplies::Outcome& outcome, Agent agent, const UUID& chat, const QString& text) {
    // Recording the sign-out makes the next continuePlan refuse without asking the tool.
    if (outcome.signedOut) store_.agents().setSignedIn(agent, false);
    if (outcome.keepText) pendingSend_ = PendingSend{chat, text};
    if (outcome.handed) pendingSend_.reset();
    notices_.flash(outcome.notice);
    return outcome.handed;
}

void ChatCommands::connectAgent(Agent agent) {
    if (!store_.hasBackend()) return;
    QPointer<ChatCommands> self(this);
    store_.agents().signIn(
        agent, [self](const QString& failure) {
            if (self) self->notices_.flash(Notice{failure, NoticeTone::bad, std::nullopt});
        },
        [self, agent](bool ok) {
            if (!self || !ok) return;
            self->notices_.flash({ChatReplies::connectedText(agent), NoticeTone::good, std::nullopt});
            // A copy, since reply takes the text by reference and settle may reset pendingSend_
            // while it is in use.
            if (auto pending = self->pendingSend_; pending && self->store_.session(pending->chat))
                self->reply(pending->chat, pending->text);
        });
}

}  // namespace quillaro::app
