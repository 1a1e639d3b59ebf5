// What every view of the home dashboard moves with: one clock for its
// animations and looping drawings, the scheduler of its delayed steps and the
// motion gate (reduce motion). Tests give a fake clock and scheduler.
#pragma once

#include "app/mascot/mascot.h"
#include "app/mascot/motion_gate.h"
#include "app/shell/scheduler.h"
#include "core/base/clock.h"

struct HomeSources {
    const quillaro::Clock* clock = nullptr;          // the system clock when absent
    quillaro::app::Scheduler* scheduler = nullptr;   // the GUI thread's timers when absent
    MotionGate* gate = nullptr;                      // the shared gate when absent

    // With every absent member filled in.
    HomeSources resolved() const {
        return {clock ? clock : &quillaro::SystemClock::shared(),
                scheduler ? scheduler : &quillaro::app::QtScheduler::shared(), gate ? gate : &MotionGate::shared()};
    }
    bool reduceMotion() const { return gate->reduceMotion(); }
    Mascot::Sources faces() const { return {nullptr, clock, gate}; }
};
