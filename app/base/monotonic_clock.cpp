#include "app/base/monotonic_clock.h"

const MonotonicClock& MonotonicClock::shared() {
    static const MonotonicClock clock;
    return clock;
}
