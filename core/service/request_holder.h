// RequestHolder: holds hook calls for the user. While a call's thread waits
// in the broker its chat shows a pending request and the user is alerted,
// until the user answers, the time-out passes, the hook helper hangs up or a
// later event of the chat shows the request was answered in the agent itself.
// Called from hook threads (hold, the releases) and from the owner's threads
// (the answers); owned by the session service with the store and the broker.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/hook/decision_broker.h"
#include "core/hook/payload.h"
#include "core/model/agent_event.h"
#include "core/model/session_store.h"
#include "core/service/alert.h"
#include "core/service/held_requests.h"
#include "core/service/started_calls.h"

namespace quillaro {

// A held request that has ended, and how.
struct EndedRequest {
    SessionKey key;
    PendingRequest request;
    SessionStore::Outcome outcome;
};

// One pending request with the chat that holds it.
struct PendingItem {
    Session session;
    PendingRequest request;
};

class RequestHolder {
public:
    struct Parts {
        SessionStore& store;
        DecisionBroker& broker;
        const Clock& clock;
        // Called on the holding thread with no lock held.
        std::function<void(const Alert&)> raiseAlert;
        std::function<void(const EndedRequest&)> requestEnded;
    };

    // One call to hold, its event already in the chat.
    struct Hold {
        const AgentEvent& event;
        HoldKind kind = HoldKind::permission;
        double timeout = 0;
        const SharedPayload& payload;
        // What the agent says a shell command does.
        std::optional<std::string> description;
        // Why a read asks that the user could change (see PendingRequest).
        std::optional<std::string> askedBecause;
        // Whether the hook helper has hung up.
        std::function<bool()> isGone;
        // Runs once the request is in the chat and alerted, before the wait.
        std::function<void()> onShown;
    };

    explicit RequestHolder(Parts parts) : parts_(std::move(parts)) {}

    // Blocks until the request ends; the decision to answer the agent with,
    // absent for the adapter's safe default.
    std::optional<Decision> hold(const SessionKey& key, const Hold& hold);

    // Releases the held calls of requests that left their chat unanswered.
    void releaseDropped(const StoreChange& change);
    // An event of the chat shows that some of its held requests were
    // answered in the agent itself: the run of the tool call a permission
    // request asks about (see StartedCalls, which this keeps), a new prompt
    // or the turn's end, which leave the requests of sub-agents still running
    // (see SubagentsGoingOn). Each is resolved as such and its call released.
    void releaseAnsweredInAgent(const SessionKey& key, EventKind kind, const SharedPayload& payload);
    // The agent's session ended: its held calls end as if the user let it stop.
    void releaseAtSessionEnd(const SessionKey& key);

    // The user's allow or deny of the chat's first pending permission request.
    // False when the chat or such a request is not there or already answered.
    bool answerPermission(const SessionKey& session, bool allow, std::optional<std::string> message);
    // Lets the chat's first pending reply request go without a reply.
    bool letStop(const SessionKey& session);
    // Answers the pending request with this id: allow and deny answer a
    // permission request, reply and letStop a reply request. False when no
    // such request waits or the decision does not fit its kind.
    bool answerRequest(const UUID& requestId, const Decision& decision);
    // Every pending request of every chat, earliest made first.
    std::vector<PendingItem> pendingRequests() const;

    // Waits until no call is held.
    void waitUntilEmpty() { held_.waitUntilEmpty(); }

private:
    bool resolveFirst(const SessionKey& key, PendingKind kind, const Decision& decision);

    Parts parts_;
    HeldRequests held_;
    StartedCalls started_;
};

}  // namespace quillaro
