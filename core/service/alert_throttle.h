// AlertThrottle: drops repeated finished and error alerts of one chat within
// a window (2 s in the application); permission and reply alerts always pass.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "core/base/clock.h"
#include "core/service/alert.h"

namespace quillaro {

class AlertThrottle {
public:
    explicit AlertThrottle(double windowSeconds) : window_(windowSeconds) {}

    // Whether to deliver the alert at `now`; records the time of each
    // finished or error alert it lets through. Thread-safe.
    bool shouldDeliver(const Alert& alert, Date now);

private:
    std::mutex lock_;
    // Per chat ("<cliName>|<session id>"), when its last finished or error alert passed.
    std::unordered_map<std::string, Date> last_;
    const double window_;
};

}  // namespace quillaro
