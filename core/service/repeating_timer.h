// A repeating timer on a serial queue: runs its tick every `interval`
// seconds, the first time one interval after it is made, until it is
// cancelled or destroyed. Ticks keep to the schedule (start + n * interval)
// rather than drifting by the time each tick takes.
#pragma once

#include <functional>
#include <memory>

#include "core/base/serial_queue.h"

namespace quillaro {

class RepeatingTimer {
public:
    RepeatingTimer(SerialQueue& queue, double interval, std::function<void()> tick);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Stops the ticks: none is queued any more; one that has begun finishes.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quillaro
