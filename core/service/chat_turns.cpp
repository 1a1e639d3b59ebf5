/*
 * Gives each chat a mutex that lives in the map only while calls hold it or wait for it.
 */
#include "core/service/chat_turns.h"

namespace quillaro {

ChatTurns::Turn::Turn(ChatTurns& turns, const SessionKey& key) : turns_(&turns), key_(key) {
    std::mutex* turn = nullptr;
    {
        std::lock_guard lock(turns.lock_);
        Queue& queue = turns.queues_[key];
        ++queue.calls;
        turn = &queue.turn;  // stays in place: the map's nodes do not move
    }
    // Waited for without lock_, which release() needs to unlock the turn.
    turn->lock();
}

void ChatTurns::Turn::release() {
    if (!turns_) return;
    std::lock_guard lock(turns_->lock_);
    auto found = turns_->queues_.find(key_);
    found->second.turn.unlock();
    if (--found->second.calls == 0) turns_->queues_.erase(found);
    turns_ = nullptr;
}

}  // namespace quillaro
