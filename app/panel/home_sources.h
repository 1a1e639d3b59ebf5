// What every view of the home dashboard moves with: a steady clock for its
// animations, the wall clock that the looping drawings take their phases
// from (so they stay in step across redraws), the scheduler of its delayed
// steps and the motion gate (reduce motion). Tests give one fake clock for
// both and a fake scheduler.
#pragma once

#include "app/base/monotonic_clock.h"
#include "app/base/scheduler.h"
#include "app/look/motion_gate.h"
#include "app/mascot/mascot.h"
#include "core/base/clock.h"

namespace quillaro::app {

struct HomeSources {
    const quillaro::Clock* clock = nullptr;         // the animations' steady clock when absent
    quillaro::app::Scheduler* scheduler = nullptr;  // the GUI thread's timers when absent
    MotionGate* gate = nullptr;                     // the shared gate when absent
    const quillaro::Clock* wall = nullptr;          // the system clock when absent

    // With every absent member filled in.
    HomeSources resolved() const {
        return {clock ? clock : &MonotonicClock::shared(),
                scheduler ? scheduler : &quillaro::app::QtScheduler::shared(), gate ? gate : &MotionGate::shared(),
                wall ? wall : &quillaro::SystemClock::shared()};
    }
    bool reduceMotion() const { return gate->reduceMotion(); }
    Mascot::Sources faces() const { return {nullptr, clock, gate}; }
};

}  // namespace quillaro::app
