/*
 * Turns the notification server's messages into plain values. Each reader names the message kind
 * and the exact argument types it expects to dbusArguments and passes a refusal on as an absent
 * value; only then does it take arguments by position. No state is kept between calls.
 */
#include "app/platform/linux/notification_server_messages.h"

#include <QDBusVariant>
#include <QMetaType>
#include <QVariant>

#include "app/platform/linux/dbus_arguments.h"

namespace quillaro::app::NotificationServerMessages {

std::optional<QStringList> capabilities(const QDBusMessage& reply) {
    auto arguments = dbusArguments(reply, QDBusMessage::ReplyMessage, {QMetaType::QStringList});
    if (!arguments) return std::nullopt;
    return arguments->front().toStringList();
}

std::optional<uint32_t> notificationId(const QDBusMessage& reply) {
    auto arguments = dbusArguments(reply, QDBusMessage::ReplyMessage, {QMetaType::UInt});
    if (!arguments) return std::nullopt;
    return arguments->front().toUInt();
}

std::optional<ServerInformation> serverInformation(const QDBusMessage& reply) {
    auto arguments = dbusArguments(reply, QDBusMessage::ReplyMessage,
                                   {QMetaType::QString, QMetaType::QString, QMetaType::QString, QMetaType::QString});
    if (!arguments) return std::nullopt;
    // The third and fourth strings must be there for the reply to count, but are dropped.
    return ServerInformation{arguments->at(0).toString(), arguments->at(1).toString()};
}

std::optional<NotificationCorner> xfceCorner(const QDBusMessage& reply) {
    // This has to come before the check for a reply, which would turn the error into an absent
    // corner instead of the default.
    if (reply.type() == QDBusMessage::ErrorMessage) return NotificationCorner::topRight;
    auto arguments = dbusArguments(reply, QDBusMessage::ReplyMessage, {qMetaTypeId<QDBusVariant>()});
    if (!arguments) return std::nullopt;
    const QVariant value = arguments->front().value<QDBusVariant>().variant();
    // The check above sees only the variant, not what it holds. Without this one toInt() would
    // convert other types too, so a string "2" would pass as a corner.
    if (value.typeId() != QMetaType::Int && value.typeId() != QMetaType::UInt) return std::nullopt;
    // GtkCornerType's order, then the two centres newer versions add.
    switch (value.toInt()) {
        // The numbers go down the left side first: 1 is the bottom left, not the top right.
        case 0: return NotificationCorner::topLeft;
        case 1: return NotificationCorner::bottomLeft;
        case 2: return NotificationCorner::topRight;
        case 3: return NotificationCorner::bottomRight;
        case 4: return NotificationCorner::top;
        case 5: return NotificationCorner::bottom;
        default: return std::nullopt;
    }
}

std::optional<Action> actionInvoked(const QDBusMessage& signal) {
    auto arguments = dbusArguments(signal, QDBusMessage::SignalMessage, {QMetaType::UInt, QMetaType::QString});
    if (!arguments) return std::nullopt;
    return Action{arguments->at(0).toUInt(), arguments->at(1).toString()};
}

std::optional<uint32_t> notificationClosed(const QDBusMessage& signal) {
    auto arguments = dbusArguments(signal, QDBusMessage::SignalMessage, {QMetaType::UInt, QMetaType::UInt});
    if (!arguments) return std::nullopt;
    // The second number, the reason for closing, is required but not passed on.
    return arguments->front().toUInt();
}

}  // namespace quillaro::app::NotificationServerMessages
