// ConfirmPillState: the two-step confirmation of an action that cannot be
// taken back. The first tap arms; a second tap within 3 s confirms; left
// alone, the pill disarms by itself.
#pragma once

#include <functional>

#include "app/base/scheduler.h"

namespace quillaro::app {

class ConfirmPillState {
public:
    static constexpr double disarmAfter = 3.0;

    explicit ConfirmPillState(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~ConfirmPillState() { scheduler_.cancel(reset_); }
    ConfirmPillState(const ConfirmPillState&) = delete;
    ConfirmPillState& operator=(const ConfirmPillState&) = delete;

    // How `armed` last changed: each comes with its own movement.
    enum class Change { armed, confirmed, expired };

    bool armed() const { return armed_; }
    // True when this tap confirms: the pill is disarmed again before the
    // caller runs the action.
    bool tap();
    // Called after every change of `armed`.
    std::function<void(Change)> onChange;

private:
    void set(bool armed, Change change);

    Scheduler& scheduler_;
    bool armed_ = false;
    Scheduler::Handle reset_ = 0;
};

}  // namespace quillaro::app
