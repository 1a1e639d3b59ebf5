/*
 * Holds the text and attached files of one unsent reply, and turns them into a message. Edits
 * change the two fields and then store both through saveDraft. Both ways of sending meet in
 * sendMessage, which composes, offers the message to the callback and, once accepted, remembers
 * what went. The callers clear their fields only after that, so a refused send loses nothing, and
 * takeBack can restore the remembered message later.
 */
#include "app/chat/composer_state.h"

#include <QFileInfo>

#include <utility>

#include "app/attachments/attachments.h"
#include "app/store/draft_store.h"

namespace quillaro::app {

ComposerState::ComposerState(DraftStore& drafts, QString draftKey, Reply reply)
    : drafts_(drafts), key_(std::move(draftKey)), reply_(std::move(reply)) {
    if (const auto draft = drafts_.draft(key_)) {
        // Nothing is saved here, so the stored draft keeps naming missing files until the next
        // change.
        text_ = draft->text;
        // Files deleted since are left out, so their paths never reach the agent.
        for (const QString& file : draft->files)
            if (QFileInfo::exists(file)) files_ << file;
    }
}

QString ComposerState::placeholder(const Session& session, ContinuePlan plan, bool dropTargeted) {
    const QString agent = displayName(session.agent);
    // The order matters: a drag outranks a working agent, and both outrank the plan.
    if (dropTargeted) return QStringLiteral("Drop files to attach");
    if (session.status == SessionStatus::working) return agent + QStringLiteral(" is working…");
    switch (plan) {
        case ContinuePlan::replyNow:
            return session.status == SessionStatus::ended ? QStringLiteral("Reply to continue this chat…")
                                                          : QStringLiteral("Reply to %1…").arg(agent);
        case ContinuePlan::needsSignIn:
            return session.agent == Agent::codex ? QStringLiteral("Sign in to Codex to reply…")
                                                 : QStringLiteral("Sign in to Claude to reply…");
        case ContinuePlan::openOnly: return QStringLiteral("Open %1 to continue").arg(agent);
        case ContinuePlan::stillOpen: return QStringLiteral("Can't reply here · open in %1").arg(agent);
    }
    return {};
}

bool ComposerState::showsQuickReplies(const Session& session, ContinuePlan plan) {
    return session.status != SessionStatus::working && plan == ContinuePlan::replyNow;
}

void ComposerState::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    saveDraft();
}

void ComposerState::attach(const QStringList& paths) {
    const qsizetype before = files_.size();
    for (const QString& path : paths)
        if (!files_.contains(path)) files_ << path;
    // Files are only ever appended here, so an equal count means that every path was a duplicate
    // and no save is needed.
    if (files_.size() != before) saveDraft();
}

void ComposerState::detach(const QString& path) {
    if (files_.removeAll(path) > 0) saveDraft();
}

bool ComposerState::canSend() const { return !Attachments::compose(text_, files_).isEmpty(); }

bool ComposerState::send() {
    if (!sendMessage(text_, text_)) return false;
    text_.clear();
    files_.clear();
    saveDraft();
    return true;
}

bool ComposerState::submit() {
    if (text_.trimmed().isEmpty()) return false;
    return send();
}

bool ComposerState::sendQuickReply(const QString& reply) {
    // The empty kept text tells takeBack to leave text_ alone, since this reply never cleared it.
    if (!sendMessage(reply, {})) return false;
    files_.clear();
    saveDraft();
    return true;
}

bool ComposerState::sendMessage(const QString& typed, const QString& keptText) {
    const QString message = Attachments::compose(typed, files_);
    if (message.isEmpty() || !reply_(message)) return false;
    sent_ = Sent{message, keptText, files_};
    return true;
}

bool ComposerState::takeBack(const QString& draftKey, const QString& message) {
    if (draftKey != key_ || !sent_ || sent_->message != message) return false;
    // Emptying sent_ lets a message come back only once; a repeated call returns false.
    Sent sent = *std::exchange(sent_, std::nullopt);
    if (!sent.text.isEmpty()) text_ = withGivenBack(sent.text, text_);
    // Sent files come first, then later ones without duplicates: sent a, b and now b, c gives a,
    // b, c.
    for (const QString& file : files_)
        if (!sent.files.contains(file)) sent.files << file;
    files_ = sent.files;
    saveDraft();
    return true;
}

void ComposerState::saveDraft() { drafts_.save(key_, Draft{text_, std::nullopt, files_}); }

}  // namespace quillaro::app
