/*
 * Maps a chat's state to a plan, and a refused plan or a service answer to an Outcome: the notice
 * to show plus flags telling the caller what to do with the text. The functions hold no state, so
 * the caller must act on the flags.
 */
#include "app/store/chat_replies.h"

namespace quillaro::app::ChatReplies {

namespace {

Notice notice(const QString& text, NoticeTone tone, const UUID& chat) { return {text, tone, chat, 0}; }

QString signInText() { return QStringLiteral("Choose how to continue this chat · your message is saved"); }

QString stillOpenText(Agent agent) {
    return QStringLiteral("Quillaro can't reply here · %1 has this chat open. Reply in %1.").arg(displayName(agent));
}

}  // namespace

// Any other status counts as live here, so continuePlan answers replyNow for it.
bool isOver(const Session& chat) {
    const auto s = chat.status;
    return s == SessionStatus::finished || s == SessionStatus::idle || s == SessionStatus::ended;
}

ContinuePlan continuePlan(const Session& chat, bool continuable, std::optional<bool> signedIn) {
    if (!isOver(chat)) return ContinuePlan::replyNow;
    if (!continuable) return ContinuePlan::openOnly;
    // Tested before the sign-in state: a chat still open in its program gives stillOpen even when
    // signedIn is false, so its text is not kept for a sign-in.
    if (chat.agent == Agent::codex && chat.agentRunning) return ContinuePlan::stillOpen;
    if (signedIn) return *signedIn ? ContinuePlan::replyNow : ContinuePlan::needsSignIn;
    return ContinuePlan::replyNow;
}

Outcome refused(ContinuePlan plan, Agent agent, const UUID& chat) {
    switch (plan) {
        // The only refusal that keeps the text; signedOut stays false because the state is already
        // recorded.
        case ContinuePlan::needsSignIn: return {notice(signInText(), NoticeTone::bad, chat), false, true, false};
        case ContinuePlan::openOnly:
            return {notice(QStringLiteral("%1 chats can't be restarted from Quillaro yet · open it to carry on")
                               .arg(displayName(agent)),
                           NoticeTone::bad, chat)};
        case ContinuePlan::stillOpen: return {notice(stillOpenText(agent), NoticeTone::bad, chat)};
        case ContinuePlan::replyNow: break;
    }
    return {};
}

Outcome answered(const ReplyResult& result, Agent agent, const UUID& chat) {
    const QString name = displayName(agent);
    if (std::holds_alternative<ReplyResult::Sent>(result.value))
        return {notice(QStringLiteral("Sent to %1").arg(name), NoticeTone::good, chat), true};
    // Counts as handed although the tool has not answered yet.
    if (std::holds_alternative<ReplyResult::Continuing>(result.value))
        return {notice(QStringLiteral("Sending to %1…").arg(name), NoticeTone::good, chat), true};
    if (std::holds_alternative<ReplyResult::Busy>(result.value))
        return {notice(QStringLiteral("%1 is working right now · reply when it finishes").arg(name), NoticeTone::bad, chat)};
    // CannotContinue must be the one alternative left, as std::get throws on any other.
    const auto& message = std::get<ReplyResult::CannotContinue>(result.value).text;
    // Matched on the service's wording: if that sentence changes, the message is shown as it is
    // and the text is no longer kept for the sign-in.
    if (message.find("isn't signed in for Quillaro") != std::string::npos)
        return {notice(signInText(), NoticeTone::bad, chat), false, true, true};
    if (message.find("is still open in") != std::string::npos) return {notice(stillOpenText(agent), NoticeTone::bad, chat)};
    return {notice(QString::fromStdString(message), NoticeTone::bad, chat)};
}

QString connectedText(Agent agent) {
    return agent == Agent::codex ? QStringLiteral("Codex is signed in") : QStringLiteral("Claude is signed in");
}

}  // namespace quillaro::app::ChatReplies
