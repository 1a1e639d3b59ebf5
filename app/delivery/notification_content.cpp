#include "app/delivery/notification_content.h"

#include <algorithm>

#include "app/store/command_display.h"
#include "app/store/request_risk.h"
#include "core/base/text.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

std::optional<QString> text(const std::optional<std::string>& value) {
    return value ? std::optional<QString>(text(*value)) : std::nullopt;
}

// The request the alert lets the user answer, while its chat still holds it.
const quillaro::PendingRequest* requestOf(const quillaro::Alert& alert, const std::optional<quillaro::Session>& session) {
    if (!alert.requestId || !session) return nullptr;
    const auto& pending = session->pending;
    auto found = std::find_if(pending.begin(), pending.end(),
                              [&](const quillaro::PendingRequest& r) { return r.id == *alert.requestId; });
    return found == pending.end() ? nullptr : &*found;
}

}  // namespace

Notifications::Message NotificationContent::of(const quillaro::Alert& alert,
                                               const std::optional<quillaro::Session>& session) {
    std::string summary(quillaro::displayName(alert.key.agent));
    if (session) summary += " · " + session->projectName();
    Notifications::Message message;
    message.summary = QString::fromStdString(summary);
    message.body = text(alert.title);
    if (alert.detail) message.body += QStringLiteral(": ") + text(std::string(quillaro::graphemePrefix(*alert.detail, kDetailLimit)));
    if (alert.kind != quillaro::Alert::Kind::needsPermission) return message;

    // The request as its chat holds it; from the alert alone once it has gone.
    const quillaro::PendingRequest* request = requestOf(alert, session);
    const std::optional<std::string>& command = request ? request->detail : alert.detail;
    const quillaro::app::RequestRisk judged(text(command), request && request->holdsShellCommand,
                                            text(request ? request->title : alert.title));
    if (judged.isCommand && command) {
        // The command once, as one line shows it; what it is for and why it is risky below.
        message.body = QStringLiteral("Run ") + judged.commandLine;
        if (judged.moreLines > 0) message.body += QStringLiteral(" (+%1 more)").arg(judged.moreLines);
        if (request && request->description && !request->description->empty())
            message.body += u'\n' + quillaro::app::visibleCommand(text(*request->description));
        if (judged.risk) message.body += QStringLiteral("\n⚠ ") + text(judged.risk->reason);
    }
    if (!alert.requestId) return message;
    message.actions = judged.needsConfirm() ? QStringList{QStringLiteral("deny"), QStringLiteral("Deny"), QStringLiteral("review"),
                                               QStringLiteral("Review")}
                                 : QStringList{QStringLiteral("allow"), QStringLiteral("Allow"), QStringLiteral("deny"),
                                               QStringLiteral("Deny")};
    return message;
}

Notifications::Message NotificationContent::test() {
    Notifications::Message message;
    message.summary = QStringLiteral("Quillaro");
    message.body = QStringLiteral("Notifications are on. You'll get one when an agent needs you and Quillaro isn't on screen.");
    return message;
}
