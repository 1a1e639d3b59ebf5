/*
 * Runs a callback on a serial queue by letting each queued task queue the next. The timer and its
 * tasks share one State, whose mutex guards the flag, due time and pending id. cancel() sets the
 * flag, which a task reads before and after its tick.
 */
#include "core/service/repeating_timer.h"

#include <mutex>

#include "core/base/clock.h"

namespace quillaro {

struct RepeatingTimer::State {
    SerialQueue& queue;
    double interval;
    std::function<void()> tick;
    std::mutex mutex;
    bool cancelled = false;
    double due = 0;
    SerialQueue::TaskId pending = 0;

    State(SerialQueue& q, double i, std::function<void()> t) : queue(q), interval(i), tick(std::move(t)) {}

    // Queues the next tick; the queued task holds the state weakly so that a
    // destroyed timer's task does nothing. Called with `mutex` held.
    static void scheduleNext(const std::shared_ptr<State>& state) {
        // With start 100 and interval 5, a first tick that ends at 107 queues the second with a
        // delay of 110 - 107 = 3.
        state->due += state->interval;
        std::weak_ptr<State> weak = state;
        state->pending = state->queue.asyncAfter(state->due - monotonicSeconds(), [weak] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard lock(self->mutex);
                if (self->cancelled) return;
            }
            // Runs unlocked: the mutex isn't recursive, and a tick may call cancel().
            self->tick();
            std::lock_guard lock(self->mutex);
            if (!self->cancelled) scheduleNext(self);
        });
    }
};

RepeatingTimer::RepeatingTimer(SerialQueue& queue, double interval, std::function<void()> tick)
    : state_(std::make_shared<State>(queue, interval, std::move(tick))) {
    std::lock_guard lock(state_->mutex);
    state_->due = monotonicSeconds();
    State::scheduleNext(state_);
}

RepeatingTimer::~RepeatingTimer() { cancel(); }

void RepeatingTimer::cancel() {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->queue.cancel(state_->pending);
}

}  // namespace quillaro
