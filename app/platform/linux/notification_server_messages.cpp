#include "app/platform/linux/notification_server_messages.h"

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

std::optional<Action> actionInvoked(const QDBusMessage& signal) {
    auto arguments = dbusArguments(signal, QDBusMessage::SignalMessage, {QMetaType::UInt, QMetaType::QString});
    if (!arguments) return std::nullopt;
    return Action{arguments->at(0).toUInt(), arguments->at(1).toString()};
}

std::optional<uint32_t> notificationClosed(const QDBusMessage& signal) {
    auto arguments = dbusArguments(signal, QDBusMessage::SignalMessage, {QMetaType::UInt, QMetaType::UInt});
    if (!arguments) return std::nullopt;
    return arguments->front().toUInt();
}

}  // namespace quillaro::app::NotificationServerMessages
