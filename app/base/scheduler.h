// Scheduler: runs tasks on the GUI thread after a delay. The store's refresh
// timer, the drafts' delayed write and the notices' clearing go through it, so
// tests move time by hand instead of waiting. QtScheduler is the real one
// (single-shot QTimers); ManualScheduler runs due tasks when a test advances it.
#pragma once

#include <QObject>

#include <cstddef>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "core/base/clock.h"

class QTimer;

namespace quillaro::app {

class Scheduler {
public:
    using Task = std::function<void()>;
    using Handle = uint64_t;  // 0 is never a scheduled task

    virtual ~Scheduler() = default;
    // Runs `task` on the GUI thread `seconds` from now.
    virtual Handle after(double seconds, Task task) = 0;
    // Drops a task that has not run; nothing for one that ran or for 0.
    virtual void cancel(Handle handle) = 0;
};

// Calls `tick` every `interval` seconds on the scheduler until destroyed.
class RepeatingTask {
public:
    RepeatingTask(Scheduler& scheduler, double interval, Scheduler::Task tick);
    ~RepeatingTask();
    RepeatingTask(const RepeatingTask&) = delete;
    RepeatingTask& operator=(const RepeatingTask&) = delete;

private:
    void arm();

    Scheduler& scheduler_;
    double interval_;
    Scheduler::Task tick_;
    Scheduler::Handle next_ = 0;
};

class QtScheduler final : public Scheduler {
public:
    Handle after(double seconds, Task task) override;
    void cancel(Handle handle) override;
    // The scheduler of the application's GUI thread.
    static QtScheduler& shared();

private:
    QObject context_;
    Handle nextHandle_ = 1;
    std::map<Handle, QTimer*> timers_;
};

// Time stands still until advance(); tasks then run in order of their due
// time (ties in order of scheduling), and the clock shows each task's time
// while it runs.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    Handle after(double seconds, Task task) override;
    void cancel(Handle handle) override;
    void advance(double seconds);
    size_t pendingCount() const { return tasks_.size(); }

private:
    ManualClock& clock_;
    Handle nextHandle_ = 1;
    std::map<std::pair<Date, Handle>, Task> tasks_;
};

}  // namespace quillaro::app
