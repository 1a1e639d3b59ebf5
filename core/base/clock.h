// Time for the core. Dates are seconds since 1970; every component that reads
// the time takes a Clock so that tests can set it. Time-outs use monotonicSeconds().
#pragma once

#include <atomic>

namespace quillaro {

using Date = double;  // seconds since 1970-01-01 00:00:00 UTC

// The earliest date the system represents (0001-01-01): the time of files
// whose own time cannot be read.
inline constexpr Date kDistantPast = -62135769600.0;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    static const SystemClock& shared();
};

// A clock that stands still until a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = 1'700'000'000.0) : now_(start) {}
    Date now() const override { return now_.load(); }
    void set(Date date) { now_.store(date); }
    void advance(double seconds) { now_.store(now_.load() + seconds); }

private:
    std::atomic<Date> now_;
};

// Seconds on the monotonic clock, for deadlines and time-outs.
double monotonicSeconds();

}  // namespace quillaro
