// The desktop's notification server: post, replace and close notifications,
// and hear which action the user chose on one. Calls never block: answers
// come through the callbacks, on the GUI thread.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillaro::app {

// Where the desktop's notification server shows its notifications: a
// corner, the middle of an edge (top, bottom, left, right) or the middle
// of the screen.
enum class NotificationCorner { topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right, centre };
// That corner, and how far in from its edges the notifications start.
struct NotificationPlace {
    NotificationCorner corner = NotificationCorner::topRight;
    QPointF offset;
    bool operator==(const NotificationPlace&) const = default;
};

class Notifications {
public:
    struct Message {
        QString summary;
        QString body;  // plain text: the implementation escapes it when the server reads markup
        // Pairs of an action key and its label, in order; sent only when the server offers actions.
        QStringList actions;
        uint32_t replaces = 0;  // the id of a notification this one replaces, or 0
        // Stays on screen, marked urgent, until it is closed: it shows a
        // request that an agent waits on.
        bool untilClosed = false;
    };

    virtual ~Notifications() = default;

    // The server's capabilities ("actions", "body-markup", …); absent when no
    // server answers.
    virtual void capabilities(std::function<void(std::optional<QStringList>)> done) = 0;
    // Posts the message as a transient notification of this app, with its
    // icon; `done` gets
    // its id, or absent when no server took it.
    virtual void notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) = 0;
    virtual void close(uint32_t id) = 0;

    // The server that showed notification `id`, in words that name that very
    // server on that very bus (empty when unknown): an id remembered by an
    // earlier run of the app means ours only while the same server runs.
    virtual QString shownBy(uint32_t id) const = 0;
    // Closes a notification an earlier run of the app showed, when `shownBy`
    // names the server that runs now; another server's id is somebody else's.
    virtual void closeLeftover(uint32_t id, const QString& shownBy) = 0;
    // Waits, briefly, until what was sent has reached the server: the app is
    // about to exit.
    virtual void flush() = 0;
    // Where the running server shows its notifications: where its settings
    // say, the top right for a server whose settings are not known (most
    // show there); absent while no server runs.
    virtual std::optional<NotificationPlace> place() const = 0;
    // Where the running server's notifications are on the screen now, each
    // as large as it really is (Qt's global coordinates), as far as its
    // windows can be told apart; none where they can't.
    virtual std::vector<QRectF> onScreen() const = 0;

    // The user chose an action on a notification. Only reported when it comes
    // from the server that owns the notification service, and only after the
    // `done` of the post that gave that id, even when the server sent the
    // action before its reply.
    std::function<void(uint32_t id, const QString& action)> onAction;
    // The server came back after it or the session bus went away: every
    // notification shown before is gone, and no earlier id means anything.
    std::function<void()> onRestarted;
    // What onScreen() gives may have changed: a notification showed, moved or went.
    std::function<void()> onScreenChanged;
};

}  // namespace quillaro::app
