// What every view of the home dashboard moves with: one clock for its
// animations and looping drawings, the scheduler of its delayed steps and the
// motion gate (reduce motion). Tests give a fake clock and scheduler.
#pragma once

#include "app/mascot/mascot.h"
#include "app/mascot/motion_gate.h"
#include "app/shell/scheduler.h"
#include "core/base/clock.h"

struct HomeSources {
    // Wall time: the looping drawings' phases follow it; the system clock when absent.
    const quillaro::Clock* clock = nullptr;
    quillaro::app::Scheduler* scheduler = nullptr;   // the GUI thread's timers when absent
    MotionGate* gate = nullptr;                      // the shared gate when absent

    // With every absent member filled in.
    HomeSources resolved() const {
        return {clock ? clock : &quillaro::SystemClock::shared(),
                scheduler ? scheduler : &quillaro::app::QtScheduler::shared(), gate ? gate : &MotionGate::shared()};
    }
    bool reduceMotion() const { return gate->reduceMotion(); }
    // Faces keep their own steady clock unless a test gave one.
    Mascot::Sources faces() const {
        return {nullptr, clock == &quillaro::SystemClock::shared() ? nullptr : clock, gate};
    }
};
