// Alert: what the session service raises when a chat needs the user or has
// something to tell. The service only raises alerts; the application decides,
// through AlertThrottle and AlertPolicy, whether and how to deliver them.
#pragma once

#include <optional>
#include <string>

#include "core/model/session_key.h"
#include "core/model/uuid.h"

namespace quillaro {

struct Alert {
    enum class Kind { needsPermission, waitingReply, finished, error };

    Kind kind = Kind::finished;
    SessionKey key;
    // The headline; for a held request, the pending request's title.
    std::string title;
    std::optional<std::string> detail = std::nullopt;
    // The pending request the user can answer from the alert; absent when nothing is held.
    std::optional<UUID> requestId = std::nullopt;
    // Only tells the user something: no request is held for it.
    bool informational = false;
    // Raised for a reply request held at the end of the agent's turn.
    bool turnEnded = false;

    bool operator==(const Alert&) const = default;
};

}  // namespace quillaro
