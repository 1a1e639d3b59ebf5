/*
 * The first tap arms and starts a timer that disarms after disarmAfter; a second tap before then
 * cancels the timer and returns true.
 */
#include "app/chat/confirm_pill_state.h"

namespace quillaro::app {

bool ConfirmPillState::tap() {
    if (!armed_) {
        set(true);
        reset_ = scheduler_.after(disarmAfter, [this] {
            reset_ = 0;
            set(false);
        });
        return false;
    }
    scheduler_.cancel(reset_);
    reset_ = 0;
    set(false);
    return true;
}

void ConfirmPillState::set(bool armed) {
    armed_ = armed;
    if (onChange) onChange();
}

}  // namespace quillaro::app
