/*
 * Provides a shared clock, created on first use and then reused.
 */
#include "app/base/monotonic_clock.h"

namespace quillaro::app {

const MonotonicClock& MonotonicClock::shared() {
    static const MonotonicClock clock;
    return clock;
}

}  // namespace quillaro::app
