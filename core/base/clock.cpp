/*
 * Reads the system clocks and schedules work on serial queues. SystemClock leaves the waiting to
 * the queue, while ManualClock holds work in a map ordered by time until postDue() finds it due.
 */
#include "core/base/clock.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "core/base/serial_queue.h"

namespace quillaro {
namespace {

std::atomic<bool> bySystemCall{false};

timespec readClock(clockid_t clock) {
    timespec ts{};
    // Relaxed order is enough, since the flag announces no other data.
    if (bySystemCall.load(std::memory_order_relaxed))
        ::syscall(SYS_clock_gettime, clock, &ts);
    else
        ::clock_gettime(clock, &ts);
    return ts;
}

}  // namespace

void readClocksBySystemCall() { bySystemCall.store(true, std::memory_order_relaxed); }

Date SystemClock::now() const {
    const timespec ts = readClock(CLOCK_REALTIME);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void SystemClock::runAfter(double seconds, SerialQueue& queue, std::function<void()> task) const {
    queue.asyncAfter(seconds, std::move(task));
}

const SystemClock& SystemClock::shared() {
    static const SystemClock clock;
    return clock;
}

void ManualClock::runAfter(double seconds, SerialQueue& queue, std::function<void()> task) const {
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace(now() + seconds, Waiting{&queue, std::move(task)});
    }
    // Work with zero or negative seconds is due already. The lock is released first because
    // postDue() takes it again.
    postDue();
}

void ManualClock::set(Date date) {
    now_.store(date);
    postDue();
}

void ManualClock::postDue() const {
    std::vector<Waiting> due;
    {
        std::lock_guard lock(mutex_);
        // upper_bound includes work due exactly now, and equal times keep the order they were
        // added in.
        auto end = waiting_.upper_bound(now());
        for (auto it = waiting_.begin(); it != end; ++it) due.push_back(std::move(it->second));
        waiting_.erase(waiting_.begin(), end);
    }
    // Posted after the lock is released, so mutex_ is not held while calling into a queue.
    for (auto& [queue, task] : due) queue->async(std::move(task));
}

double monotonicSeconds() {
    const timespec ts = readClock(CLOCK_MONOTONIC);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace quillaro
