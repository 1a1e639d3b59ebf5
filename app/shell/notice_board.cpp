/*
 * Keeps at most one notice and takes it down after `shownFor`. flash() replaces the notice and
 * restarts the time, clear() removes it, and both announce the change; receipt() gives the text
 * only to the chat the notice belongs to. The ActionNotices functions turn the outcome of an
 * action into a notice for flash().
 */
#include "app/shell/notice_board.h"

namespace quillaro::app {

NoticeBoard::NoticeBoard(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

// The pending callback captures `this`, so it must not outlive the board.
NoticeBoard::~NoticeBoard() { scheduler_.cancel(clearing_); }

void NoticeBoard::flash(Notice notice) {
    notice.sequence = ++lastSequence_;
    current_ = std::move(notice);
    scheduler_.cancel(clearing_);
    // The callback remembers its notice's number: one made for notice 1 finds number 2 after a
    // second flash and leaves that notice up.
    clearing_ = scheduler_.after(shownFor, [this, sequence = lastSequence_] {
        clearing_ = 0;
        if (current_ && current_->sequence == sequence) clear();
    });
    emit changed();
}

void NoticeBoard::clear() {
    // With nothing shown there is no signal, so a timer that fires after an early clear() has no
    // effect.
    if (!current_) return;
    current_.reset();
    emit changed();
}

std::optional<QString> NoticeBoard::receipt(const UUID& chat) const {
    // A notice without a chat equals no chat's id and so gives no receipt.
    if (!current_ || current_->chat != chat) return std::nullopt;
    return current_->text;
}

namespace ActionNotices {

Notice decided(Agent agent, bool allow, bool resolved, std::optional<UUID> chat) {
    const QString name = displayName(agent);
    // Checked before `allow`: an answer that came too late is a bad notice whichever way it was
    // decided.
    if (!resolved)
        return {QStringLiteral("That request had already closed · ") + name + QStringLiteral(" didn't get your answer"),
                NoticeTone::bad, chat};
    if (allow) return {QStringLiteral("Allowed · ") + name + QStringLiteral(" is continuing"), NoticeTone::good, chat};
    return {QStringLiteral("Denied · ") + name + QStringLiteral(" will skip it"), NoticeTone::good, chat};
}

Notice stopped(Agent agent, StopResult result, std::optional<UUID> chat) {
    const QString name = displayName(agent);
    switch (result) {
        case StopResult::stopped:
            return {QStringLiteral("Stopped ") + name + QStringLiteral(" · it's no longer using tokens"), NoticeTone::good,
                    chat};
        case StopResult::noProcess:
            return {QStringLiteral("Couldn't reach ") + name + QStringLiteral("'s program · stop it in its own window"),
                    NoticeTone::bad, chat};
        // Falls to the return after the switch, which also covers a value no case names.
        case StopResult::notSupported:
            break;
    }
    return {QStringLiteral("Stop it in ") + name + QStringLiteral(" itself · Quillaro can't stop a chat inside an app"),
            NoticeTone::bad, chat};
}

Notice ended(Agent agent, EndResult result, std::optional<UUID> chat) {
    const QString name = displayName(agent);
    if (result == EndResult::endedAndClosed)
        return {QStringLiteral("Ended ") + name + QStringLiteral(" · its program was closed"), NoticeTone::good, chat};
    return {QStringLiteral("Ended here · close that chat in ") + name + QStringLiteral(" itself"), NoticeTone::good, chat};
}

}  // namespace ActionNotices

}  // namespace quillaro::app
