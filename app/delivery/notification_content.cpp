#include "app/delivery/notification_content.h"

#include "core/base/text.h"

Notifications::Message NotificationContent::of(const quillaro::Alert& alert,
                                               const std::optional<quillaro::Session>& session) {
    std::string summary(quillaro::displayName(alert.key.agent));
    if (session) summary += " · " + session->projectName();
    std::string body = alert.title;
    if (alert.detail) body += ": " + std::string(quillaro::graphemePrefix(*alert.detail, kDetailLimit));
    Notifications::Message message;
    message.summary = QString::fromStdString(summary);
    message.body = QString::fromStdString(body);
    if (alert.kind == quillaro::Alert::Kind::needsPermission)
        message.actions = {QStringLiteral("allow"), QStringLiteral("Allow"), QStringLiteral("deny"), QStringLiteral("Deny")};
    return message;
}

Notifications::Message NotificationContent::test() {
    Notifications::Message message;
    message.summary = QStringLiteral("Quillaro");
    message.body = QStringLiteral("Notifications are on. You'll get one when an agent needs you and Quillaro isn't on screen.");
    return message;
}
