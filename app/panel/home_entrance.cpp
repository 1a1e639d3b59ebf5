/*
 * Runs a timed sequence: replay() clears both flags, then schedules their return, and every step
 * goes through set(), which reports only real changes.
 */
#include "app/panel/home_entrance.h"

namespace quillaro::app {

HomeEntrance::HomeEntrance(quillaro::app::Scheduler& scheduler, std::function<void()> changed)
    : scheduler_(scheduler), changed_(std::move(changed)), self_(std::make_shared<HomeEntrance*>(this)) {}

void HomeEntrance::replay(bool introDone) {
    const uint64_t generation = ++generation_;
    std::weak_ptr<HomeEntrance*> weak = self_;
    scheduler_.after(settleDelay, [weak, generation] {
        const auto self = weak.lock();
        // A settle left over from an earlier replay does nothing.
        if (self && (*self)->generation_ == generation) (*self)->set((*self)->appeared_, true);
    });
    set(false, false);
    // Keeps settled_ as it stands when the step runs. Both delays are far below settleDelay, so
    // the cards show at 0.04 s or 0.34 s and settling follows at 4 s.
    scheduler_.after(introDone ? appearDelayDone : appearDelayOpening, [weak] {
        const auto self = weak.lock();
        if (self) (*self)->set(true, (*self)->settled_);
    });
}

void HomeEntrance::set(bool appeared, bool settled) {
    if (appeared == appeared_ && settled == settled_) return;
    appeared_ = appeared;
    settled_ = settled;
    // Called after both fields are stored, so a listener reads the new state.
    if (changed_) changed_();
}

}  // namespace quillaro::app
