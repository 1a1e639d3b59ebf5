// The hook calls that are held for the user, by request id: which chat each
// belongs to, what it waits for and which tool call it asks about. Through it
// the service answers a request by its id without looking through the chats,
// finds the held calls that a later event of their chat lets go, and waits at
// stop for the held calls to finish.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/model/agent_event.h"
#include "core/model/session.h"
#include "core/model/session_key.h"
#include "core/model/uuid.h"
#include "core/service/tool_call.h"

namespace quillaro {

class HeldRequests {
public:
    struct Held {
        SessionKey key;
        PendingKind kind = PendingKind::permission;
        std::optional<ToolCall> call;  // what a permission request asks to run

        // Whether an event of the same chat shows that the agent has moved
        // past this request without us: the tool call it asked about went
        // on (it ran, failed or is asked about again), the user wrote, or
        // the turn ended. Another tool call of the chat (a parallel call, a
        // sub-agent's) and a session end do not: the session end answers the
        // request itself (let it stop).
        bool isAnsweredBy(EventKind kind, const std::optional<ToolCall>& call) const;
    };

    // Registers a call before its request is added to the chat.
    void add(const UUID& id, Held held);
    void remove(const UUID& id);

    std::optional<Held> find(const UUID& id) const;
    // The held calls of `key` that `keep` accepts.
    std::vector<UUID> ofChat(const SessionKey& key, const std::function<bool(const Held&)>& keep = nullptr) const;
    // Waits until no call is held.
    void waitUntilEmpty();

private:
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::unordered_map<UUID, Held> holds_;
};

}  // namespace quillaro
