// What the notification server's replies and signals say, read from the
// messages alone: any program can put any types on the bus, so each reader
// checks the message's kind, its number of arguments and their types, and
// answers nothing for anything else. Plain functions, no connection.
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "app/platform/notifications.h"

namespace quillaro::app::NotificationServerMessages {

// The GetCapabilities reply: the list of strings it holds.
std::optional<QStringList> capabilities(const QDBusMessage& reply);

// The Notify reply: the id the server gave.
std::optional<uint32_t> notificationId(const QDBusMessage& reply);

// The GetServerInformation reply: the server's name and its vendor's.
struct ServerInformation {
    QString name;
    QString vendor;
};
std::optional<ServerInformation> serverInformation(const QDBusMessage& reply);

// xfce4-notifyd's corner, from Xfconf's reply for its "/notify-location":
// the corner the number names; its default, top right, when the property is
// not set (an error); absent for a number it does not name.
std::optional<NotificationCorner> xfceCorner(const QDBusMessage& reply);

// The ActionInvoked signal: which notification, which action.
struct Action {
    uint32_t id = 0;
    QString key;
};
std::optional<Action> actionInvoked(const QDBusMessage& signal);

// The NotificationClosed signal: the id of the notification gone.
std::optional<uint32_t> notificationClosed(const QDBusMessage& signal);

}  // namespace quillaro::app::NotificationServerMessages
