// The clock that animations run on: monotonic seconds, so that a change of
// the wall clock never stalls or skips a movement. Tests pass a ManualClock.
#pragma once

#include "core/base/clock.h"

namespace quillaro::app {

class MonotonicClock final : public quillaro::Clock {
public:
    quillaro::Date now() const override { return quillaro::monotonicSeconds(); }
    // Delays are measured on the queue's own monotonic timer, as here.
    void runAfter(double seconds, quillaro::SerialQueue& queue, std::function<void()> task) const override {
        quillaro::SystemClock::shared().runAfter(seconds, queue, std::move(task));
    }
    static const MonotonicClock& shared();
};

}  // namespace quillaro::app
