// RequestSight: whether the user has seen the request the popup's bar shows
// (a permission, or a chat waiting for a reply), so that a key answers only
// a request the user saw. A request is seen once it has shown for a beat
// with no key pressed meanwhile: one that comes, or moves into the bar,
// while the user types takes none of the keys they were already typing. Once
// seen it stays seen for as long as the bar shows it; another request, or
// the same after it left, waits for its own beat.
//
// GUI thread only; owned by the popup's model, which tells it what the bar
// shows after every change and every key that reaches the popup.
#pragma once

#include <QString>

#include <optional>

#include "app/store/view_types.h"
#include "core/base/clock.h"

namespace quillaro::app {

class RequestSight {
public:
    // Long enough to notice a row that changed under the eyes; shorter than
    // a user's pause before pressing Return on purpose.
    static constexpr double kLook = 0.5;

    // One request: the same held request of the same chat, asking the same thing.
    struct Request {
        UUID chat;
        std::optional<UUID> id;
        SessionStatus status = SessionStatus::needsPermission;
        std::optional<QString> command;
        std::optional<QString> title;
        std::optional<QString> message;

        static Request of(const Session& chat);
        bool operator==(const Request&) const = default;
    };

    // What the bar shows at `now`: a request, or none (the popup hidden, or
    // its bar not grown yet).
    void show(const std::optional<Request>& request, Date now);
    // A key reached the popup at `now`. True when the request shown was seen
    // before it: the key may answer it. A key before that starts the beat afresh.
    bool press(Date now);
    // The request shown, once a key found it seen.
    bool seen() const { return shown_ && seen_; }

private:
    std::optional<Request> shown_;
    Date quietSince_ = 0;  // shown, or the last key since
    bool seen_ = false;
};

}  // namespace quillaro::app
