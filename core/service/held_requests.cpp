#include "core/service/held_requests.h"

namespace quillaro {

std::shared_ptr<HeldRequests::Hold> HeldRequests::add(const UUID& id) {
    auto hold = std::make_shared<Hold>();
    std::lock_guard lock(mutex_);
    holds_[id] = hold;
    return hold;
}

void HeldRequests::remove(const UUID& id) {
    std::lock_guard lock(mutex_);
    holds_.erase(id);
    if (holds_.empty()) emptied_.notify_all();
}

bool HeldRequests::markLeftChat(const UUID& id) {
    std::lock_guard lock(mutex_);
    auto found = holds_.find(id);
    if (found == holds_.end()) return false;
    found->second->leftChat = true;
    return true;
}

bool HeldRequests::isAwaitingAnswer(const UUID& id) {
    std::lock_guard lock(mutex_);
    auto found = holds_.find(id);
    return found != holds_.end() && !found->second->waitEnded;
}

void HeldRequests::waitUntilEmpty() {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return holds_.empty(); });
}

}  // namespace quillaro
