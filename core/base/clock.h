// Time for the core. Dates are seconds since 1970; every component that reads
// the time takes a Clock so that tests can set it. Time-outs use monotonicSeconds().
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace quillaro {

class SerialQueue;

using Date = double;  // seconds since 1970-01-01 00:00:00 UTC

// The earliest date the system represents (0001-01-01): the time of files
// whose own time cannot be read.
inline constexpr Date kDistantPast = -62135769600.0;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Runs `task` on `queue` once `seconds` have passed on this clock.
    virtual void runAfter(double seconds, SerialQueue& queue, std::function<void()> task) const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    void runAfter(double seconds, SerialQueue& queue, std::function<void()> task) const override;
    static const SystemClock& shared();
};

// A clock that stands still until a test moves it. Work given to runAfter
// goes to its queue when set() or advance() reach its time, in order of
// time; its queue must still be there then.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = 1'700'000'000.0) : now_(start) {}
    Date now() const override { return now_.load(); }
    void runAfter(double seconds, SerialQueue& queue, std::function<void()> task) const override;
    void set(Date date);
    void advance(double seconds) { set(now() + seconds); }

private:
    using Waiting = std::pair<SerialQueue*, std::function<void()>>;
    // Hands the work that is due to its queues.
    void postDue() const;

    std::atomic<Date> now_;
    mutable std::mutex mutex_;  // guards waiting_
    mutable std::multimap<Date, Waiting> waiting_;
};

// Seconds on the monotonic clock, for deadlines and time-outs.
double monotonicSeconds();

// From now on this process reads the clocks by a system call, not from the
// pages the kernel maps into it. For a process that lives a few
// milliseconds: its first read from those pages costs page faults worth far
// more than the system calls of all its reads.
void readClocksBySystemCall();

}  // namespace quillaro
