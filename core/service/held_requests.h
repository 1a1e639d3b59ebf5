// The hook calls that are held for the user, by request id: which chat each
// belongs to and what it waits for. Through it the service answers a request
// by its id without looking through the chats, finds the held calls of a chat
// that a later event lets go, and waits at stop for the held calls to finish.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/model/session.h"
#include "core/model/session_key.h"
#include "core/model/uuid.h"

namespace quillaro {

class HeldRequests {
public:
    struct Held {
        SessionKey key;
        PendingKind kind = PendingKind::permission;
        // The sub-agent whose call it holds (Claude Code's "agent_id"); absent for the main agent.
        std::optional<std::string> agent;
    };

    // Registers a call before its request is added to the chat.
    void add(const UUID& id, Held held);
    void remove(const UUID& id);

    std::optional<Held> find(const UUID& id) const;
    // The held calls of `key`; with `which`, those it picks.
    std::vector<UUID> ofChat(const SessionKey& key, const std::function<bool(const Held&)>& which = {}) const;
    // Waits until no call is held.
    void waitUntilEmpty();

private:
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::unordered_map<UUID, Held> holds_;
};

}  // namespace quillaro
