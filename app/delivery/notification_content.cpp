#include "app/delivery/notification_content.h"

#include <algorithm>

#include "app/store/command_display.h"
#include "app/store/request_risk.h"
#include "core/base/text.h"

namespace quillaro::app {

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

// What the alert asks of the user, after the agent's name.
QString asks(const quillaro::Alert& alert, bool command) {
    switch (alert.kind) {
    case quillaro::Alert::Kind::needsPermission:
        return command ? QStringLiteral("wants to run a command") : QStringLiteral("needs permission");
    case quillaro::Alert::Kind::waitingReply:
        // A reply held at the end of a turn is no question: the agent finished and waits.
        return alert.turnEnded ? QStringLiteral("finished") : QStringLiteral("has a question");
    case quillaro::Alert::Kind::finished: return QStringLiteral("finished");
    case quillaro::Alert::Kind::error: return QStringLiteral("stopped on an error");
    }
    return {};
}

// A chat's title on the summary's one line, cut at kTitleLimit characters.
QString titleLine(const std::string& title) {
    QString line = text(std::string(quillaro::graphemePrefix(title, NotificationContent::kTitleLimit)));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (quillaro::graphemeCount(title) > NotificationContent::kTitleLimit) line += QStringLiteral("…");
    return line;
}

// The command's first paragraph as the body shows it: line by line, at most
// kCommandLines lines and RequestRisk's one-line limit of characters; and
// whether that is all of the paragraph.
std::pair<QString, bool> shownCommand(const QString& command) {
    QString first = command;
    first.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (qsizetype breakAt = first.indexOf(QStringLiteral("\n\n")); breakAt >= 0) first.truncate(breakAt);
    QStringList lines = quillaro::app::visibleCommand(first).split(QLatin1Char('\n'));
    bool whole = true;
    if (lines.size() > NotificationContent::kCommandLines) {
        lines = lines.mid(0, NotificationContent::kCommandLines);
        whole = false;
    }
    std::string shown = lines.join(QLatin1Char('\n')).toStdString();
    const auto limit = static_cast<size_t>(quillaro::app::RequestRisk::kShownLimit);
    if (quillaro::graphemeCount(shown) > limit) {
        shown = std::string(quillaro::graphemePrefix(shown, limit - 1));
        whole = false;
    }
    QString text = QString::fromStdString(shown);
    if (!whole) text += QStringLiteral("…");
    return {text, whole};
}

}  // namespace

Notifications::Message NotificationContent::of(const quillaro::Alert& alert,
                                               const std::optional<quillaro::Session>& session) {
    // The request as its chat holds it; from the alert alone once it has gone.
    const quillaro::PendingRequest* request = requestOf(alert, session);
    const std::optional<std::string>& command = request ? request->detail : alert.detail;
    const quillaro::app::RequestRisk judged(text(command), request && request->holdsShellCommand,
                                            text(request ? request->title : alert.title));
    const bool permission = alert.kind == quillaro::Alert::Kind::needsPermission;
    const bool runs = permission && judged.isCommand && command;

    Notifications::Message message;
    message.summary = QString::fromStdString(std::string(quillaro::displayName(alert.key.agent))) + u' ' +
                      asks(alert, runs);
    if (session) {
        message.summary += QStringLiteral(" · ") + text(session->projectName());
        if (session->title && !session->title->empty() && *session->title != session->projectName())
            message.summary += QStringLiteral(" · ") + titleLine(*session->title);
    }
    message.body = text(alert.title);
    if (alert.detail) message.body += QStringLiteral(": ") + text(std::string(quillaro::graphemePrefix(*alert.detail, kDetailLimit)));
    message.untilClosed = alert.requestId.has_value();
    if (!alert.requestId) return message;
    // A click on the notification opens it. The action has no label: a
    // server that draws the default action as a button too (LXQt's) leaves
    // an unlabelled one out, and its buttons keep their room for the answers.
    message.actions = QStringList{QStringLiteral("default"), QString()};
    if (!permission) return message;

    bool whole = true;
    if (runs) {
        // The command once, as the body can show it; what it is for and why it is risky below.
        auto [shown, all] = shownCommand(text(*command));
        whole = all;
        message.body = QStringLiteral("Run ") + quillaro::app::isolatedCommand(shown);
        if (judged.moreLines > 0) message.body += QStringLiteral(" (+%1 more)").arg(judged.moreLines);
        if (request && request->description && !request->description->empty())
            message.body += u'\n' + quillaro::app::visibleCommand(text(*request->description));
        if (judged.risk) message.body += QStringLiteral("\n⚠ ") + text(judged.risk->reason);
    }
    message.actions += judged.needsConfirm() || !whole
                           ? QStringList{QStringLiteral("deny"), QStringLiteral("Deny"), QStringLiteral("review"),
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

}  // namespace quillaro::app
