// The hook calls that are held for the user, by request id. Through it the
// service releases a held call whose pending request left its chat without
// an answer (an interruption, an end, a removal), also when that happens
// before the call has begun to wait in the broker, and waits at stop for the
// held calls to finish.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/model/uuid.h"

namespace quillaro {

class HeldRequests {
public:
    struct Hold {
        // The request left its chat unanswered: the call is to end as if the
        // user let the agent stop.
        std::atomic<bool> leftChat{false};
        // The wait in the broker is over: no answer can reach the call any more.
        std::atomic<bool> waitEnded{false};
    };

    // Registers a call before its request is added to the chat.
    std::shared_ptr<Hold> add(const UUID& id);
    void remove(const UUID& id);

    // Marks the call of `id` as left its chat; false when no such call is held.
    bool markLeftChat(const UUID& id);
    // Whether the call of `id` is held and its wait is not over (it may not
    // have begun yet).
    bool isAwaitingAnswer(const UUID& id);
    // Waits until no call is held.
    void waitUntilEmpty();

private:
    std::mutex mutex_;
    std::condition_variable emptied_;
    std::unordered_map<UUID, std::shared_ptr<Hold>> holds_;
};

}  // namespace quillaro
