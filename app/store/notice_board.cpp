/*
 * Shows one notice at a time and takes it down by timer, and words the outcomes of the user's
 * actions. flash replaces the current notice, numbers it and starts a new timer; the signal
 * follows both showing and clearing.
 */
#include "app/store/notice_board.h"

namespace quillaro::app {

NoticeBoard::NoticeBoard(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

// The timer's callback uses this object, so it must not outlive it.
NoticeBoard::~NoticeBoard() { scheduler_.cancel(clearing_); }

void NoticeBoard::flash(Notice notice) {
    // Overwrites whatever number the caller set; the board's own start at 1.
    notice.sequence = ++lastSequence_;
    current_ = std::move(notice);
    scheduler_.cancel(clearing_);
    clearing_ = scheduler_.after(shownFor, [this, sequence = lastSequence_] {
        clearing_ = 0;
        // Clears only the notice this timer was started for.
        if (current_ && current_->sequence == sequence) clear();
    });
    emit changed();
}

void NoticeBoard::clear() {
    // With nothing shown there is no change to signal.
    if (!current_) return;
    current_.reset();
    emit changed();
}

std::optional<QString> NoticeBoard::receipt(const UUID& chat) const {
    // A notice about no chat matches no id, so it is nobody's receipt.
    if (!current_ || current_->chat != chat) return std::nullopt;
    return current_->text;
}

namespace ActionNotices {

namespace {

// The sentence with "%1" standing for the agent's display name.
Notice about(Agent agent, const char* sentence, NoticeTone tone, std::optional<UUID> chat) {
    return {QString::fromUtf8(sentence).arg(displayName(agent)), tone, chat};
}

}  // namespace

Notice decided(Agent agent, bool allow, bool resolved, std::optional<UUID> chat) {
    // Tested before the choice, since an answer that came too late had no effect either way.
    if (!resolved) return about(agent, "That request had already closed · %1 didn't get your answer", NoticeTone::bad, chat);
    if (allow) return about(agent, "Allowed · %1 is continuing", NoticeTone::good, chat);
    return about(agent, "Denied · %1 will skip it", NoticeTone::good, chat);
}

Notice stopped(Agent agent, StopResult result, std::optional<UUID> chat) {
    switch (result) {
        case StopResult::stopped: return about(agent, "Stopped %1 · it's no longer using tokens", NoticeTone::good, chat);
        case StopResult::noProcess:
            return about(agent, "Couldn't reach %1's program · stop it in its own window", NoticeTone::bad, chat);
        // Leaves the switch for the advice below, which is also what an unlisted result would get.
        case StopResult::notSupported: break;
    }
    return about(agent, "Stop it in %1 itself · Quillaro can't stop a chat inside an app", NoticeTone::bad, chat);
}

Notice ended(Agent agent, EndResult result, std::optional<UUID> chat) {
    if (result == EndResult::endedAndClosed) return about(agent, "Ended %1 · its program was closed", NoticeTone::good, chat);
    return about(agent, "Ended here · close that chat in %1 itself", NoticeTone::good, chat);
}

}  // namespace ActionNotices

}  // namespace quillaro::app
