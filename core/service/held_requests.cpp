/*
 * Keeps the held requests by id under one mutex and wakes waiters when the last one goes.
 */
#include "core/service/held_requests.h"

namespace quillaro {

void HeldRequests::add(const UUID& id, Held held) {
    std::lock_guard lock(mutex_);
    // An id added twice keeps only the later hold.
    holds_.insert_or_assign(id, std::move(held));
}

void HeldRequests::remove(const UUID& id) {
    std::lock_guard lock(mutex_);
    holds_.erase(id);
    if (holds_.empty()) emptied_.notify_all();
}

std::optional<HeldRequests::Held> HeldRequests::find(const UUID& id) const {
    std::lock_guard lock(mutex_);
    auto found = holds_.find(id);
    if (found == holds_.end()) return std::nullopt;
    // A copy, still usable after another thread removes the entry.
    return found->second;
}

std::vector<UUID> HeldRequests::ofChat(const SessionKey& key, const std::function<bool(const Held&)>& which) const {
    std::vector<UUID> ids;
    std::lock_guard lock(mutex_);
    // The filter runs under the lock, so it must not call back into these methods.
    for (const auto& [id, held] : holds_)
        if (held.key == key && (!which || which(held))) ids.push_back(id);
    return ids;
}

void HeldRequests::waitUntilEmpty() {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return holds_.empty(); });
}

}  // namespace quillaro
