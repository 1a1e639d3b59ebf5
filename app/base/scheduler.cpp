/*
 * Implements delayed tasks twice, on Qt timers and on a clock moved by hand, and a repeating task
 * that works on either. Both schedulers remove a task before running it, so the task may schedule
 * or cancel others, and cancelling its own handle does nothing.
 */
#include "app/base/scheduler.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillaro::app {

RepeatingTask::RepeatingTask(Scheduler& scheduler, double interval, Scheduler::Task tick)
    : scheduler_(scheduler), interval_(interval), tick_(std::move(tick)) {
    arm();
}

RepeatingTask::~RepeatingTask() { scheduler_.cancel(next_); }

void RepeatingTask::arm() {
    next_ = scheduler_.after(interval_, [this] {
        // Armed before the tick, so next_ already names the coming run while tick_ executes.
        arm();
        tick_();
    });
}

Scheduler::Handle QtScheduler::after(double seconds, Task task) {
    const Handle handle = nextHandle_++;
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &context_, [this, handle, task = std::move(task)] {
        auto found = timers_.find(handle);
        if (found == timers_.end()) return;
        // Deletion is deferred because the timer is still emitting, and its connection owns this
        // lambda and the task inside it.
        found->second->deleteLater();
        timers_.erase(found);
        task();
    });
    timers_[handle] = timer;
    // Clamped to between zero and one day, then rounded to milliseconds: 0.0126 becomes 13.
    timer->start(static_cast<int>(std::lround(std::clamp(seconds, 0.0, 86400.0) * 1000)));
    return handle;
}

void QtScheduler::cancel(Handle handle) {
    auto found = timers_.find(handle);
    if (found == timers_.end()) return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

QtScheduler& QtScheduler::shared() {
    static QtScheduler scheduler;
    return scheduler;
}

Scheduler::Handle ManualScheduler::after(double seconds, Task task) {
    const Handle handle = nextHandle_++;
    tasks_.emplace(std::make_pair(clock_.now() + std::max(seconds, 0.0), handle), std::move(task));
    return handle;
}

void ManualScheduler::cancel(Handle handle) {
    std::erase_if(tasks_, [handle](const auto& entry) { return entry.first.second == handle; });
}

void ManualScheduler::advance(double seconds) {
    const Date end = clock_.now() + seconds;
    // Looks at the earliest task afresh each time, so one scheduled by a running task also runs in
    // this call if it is due by `end`.
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
        auto first = tasks_.begin();
        clock_.set(std::max(clock_.now(), first->first.first));
        Task task = std::move(first->second);
        tasks_.erase(first);
        task();
    }
    clock_.set(end);
}

}  // namespace quillaro::app
