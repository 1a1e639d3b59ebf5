// RequestSight: whether the user has seen the request the popup's bar shows
// (a permission, or a chat waiting for a reply), so that a key answers only
// a request the user saw. The request the popup opens on was announced by
// the glow and the chip before the user opened the popup for it: it is seen
// as soon as the bar shows it. One that comes, or moves into the bar, while
// the popup is open is seen once it has shown for a beat: a key pressed
// before that was meant for what showed before. Such a key is held back and
// noted, so that the bar can say what to press; it does not move the beat
// on, so pressing again once the beat is over answers. Once seen a request
// stays seen for as long as the bar shows it; another request, or the same
// after it left, waits for its own beat.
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

    // A key held back: the key the user pressed and what it does once the request is seen.
    struct HeldKey {
        QString key;
        QString does;
        bool operator==(const HeldKey&) const = default;
    };

    // What the bar shows at `now`: a request, or none (the popup hidden, or
    // its bar not grown yet). `announced`: shown before this opening, so
    // seen the moment the bar shows it.
    void show(const std::optional<Request>& request, Date now, bool announced = false);
    // A key reached the popup at `now`. True when the request shown was seen
    // by then: the key may answer it.
    bool press(Date now);
    // The request shown, once a key found it seen.
    bool seen() const { return shown_ && seen_; }
    // A key that would have answered the request before it was seen.
    void holdBack(HeldKey key) { held_ = std::move(key); }
    // The last key held back for the request shown, until it shows no more.
    const std::optional<HeldKey>& held() const { return held_; }

private:
    std::optional<Request> shown_;
    Date shownAt_ = 0;
    bool seen_ = false;
    std::optional<HeldKey> held_;
};

}  // namespace quillaro::app
