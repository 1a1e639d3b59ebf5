#include "core/service/alert_throttle.h"

namespace quillaro {
namespace {

// Past this many chats, entries older than kStaleSeconds are dropped.
constexpr size_t kMaxEntries = 500;
constexpr double kStaleSeconds = 60;

}  // namespace

bool AlertThrottle::shouldDeliver(const Alert& alert, Date now) {
    if (alert.kind == Alert::Kind::needsPermission || alert.kind == Alert::Kind::waitingReply) return true;
    std::string key = std::string(cliName(alert.key.agent)) + "|" + alert.key.id;

    std::lock_guard guard(lock_);
    auto found = last_.find(key);
    // Only a shorter interval drops, and a dropped alert does not restart the
    // window. A clock set back is no reason to stay silent.
    if (found != last_.end()) {
        double elapsed = now - found->second;
        if (elapsed >= 0 && elapsed < window_) return false;
    }
    last_[std::move(key)] = now;
    if (last_.size() > kMaxEntries) std::erase_if(last_, [&](const auto& entry) { return now - entry.second >= kStaleSeconds; });
    return true;
}

}  // namespace quillaro
