/*
 * Holds at most one armed request, with one timer to drop it. Requests are matched by value, so if
 * the command or title changes between two presses, the second press arms afresh instead of
 * allowing.
 */
#include "app/store/allow_confirm.h"

#include "app/store/request_risk.h"

namespace quillaro::app {

AllowConfirm::AllowConfirm(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

// The waiting task captures this object, so it must not outlive it.
AllowConfirm::~AllowConfirm() { scheduler_.cancel(disarmTask_); }

AllowConfirm::Request AllowConfirm::requestOf(const Session& chat) {
    return {chat.id, chat.command, chat.requestTitle};
}

bool AllowConfirm::press(const Session& chat, bool shownInPart) {
    if (!shownInPart && !RequestRisk(chat).needsConfirm()) return true;
    if (armed(chat)) {
        disarm();
        return true;
    }
    // Without this, arming A at 0 s and B at 3 s would let A's timer disarm B at 4 s, after one
    // second.
    scheduler_.cancel(disarmTask_);
    armed_ = requestOf(chat);
    disarmTask_ = scheduler_.after(kDisarmAfter, [this] {
        // The task has already fired, so its handle is forgotten before disarm would cancel it.
        disarmTask_ = 0;
        disarm();
    });
    emit changed();
    return false;
}

bool AllowConfirm::armed(const Session& chat) const { return armed_ == requestOf(chat); }

void AllowConfirm::disarm() {
    scheduler_.cancel(std::exchange(disarmTask_, 0));
    if (!armed_) return;
    armed_.reset();
    emit changed();
}

}  // namespace quillaro::app
