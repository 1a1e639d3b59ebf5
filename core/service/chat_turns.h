// ChatTurns: one chat's hook calls do their work in the store one at a
// time. A call may answer its helper before that work is done, and the
// agent's next call can arrive meanwhile: it waits for the earlier call to
// finish, so that the chat takes its events in the order the agent sent
// them. Calls of other chats never wait.
#pragma once

#include <mutex>
#include <unordered_map>

#include "core/model/session_key.h"

namespace quillaro {

class ChatTurns {
public:
    // A chat's turn, held until release() or destruction.
    class Turn {
    public:
        Turn(ChatTurns& turns, const SessionKey& key);
        ~Turn() { release(); }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        // Lets the chat's next call go on; does nothing the second time.
        void release();

    private:
        ChatTurns* turns_;
        SessionKey key_;
    };

    // Waits until the chat's earlier calls have released their turns.
    Turn take(const SessionKey& key) { return Turn(*this, key); }

private:
    struct Queue {
        std::mutex turn;
        int calls = 0;  // holding or waiting for the turn
    };

    std::mutex lock_;  // guards queues_ and the counts
    std::unordered_map<SessionKey, Queue> queues_;  // only chats with a call inside
};

}  // namespace quillaro
