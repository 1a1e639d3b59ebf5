/*
 * The first tap arms and starts the countdown; a second one cancels it and confirms. Both endings
 * disarm through set, which stores the state before telling onChange.
 */
#include "app/kit/confirm_pill_state.h"

namespace quillaro::app {

bool ConfirmPillState::tap() {
    if (!armed_) {
        set(true, Change::armed);
        reset_ = scheduler_.after(disarmAfter, [this] {
            reset_ = 0;
            set(false, Change::expired);
        });
        return false;
    }
    scheduler_.cancel(reset_);
    reset_ = 0;
    set(false, Change::confirmed);
    return true;
}

void ConfirmPillState::set(bool armed, Change change) {
    armed_ = armed;
    if (onChange) onChange(change);
}

}  // namespace quillaro::app
