#include "app/popup/permission_request.h"

#include <QStringList>

#include "app/kit/command_display.h"
#include "core/base/text.h"

namespace quillaro::app {

PermissionRequest::PermissionRequest(const Session& chat) {
    isCommand = chat.commandIsShell || !chat.requestTitle || chat.requestTitle->startsWith(QStringLiteral("Run "));
    const QString command = chat.command.value_or(QString());
    if (isCommand && chat.command) risk = CommandRisk::assess(chat.command->toStdString());

    QString normalized = command;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype breakAt = normalized.indexOf(QStringLiteral("\n\n"));
    QString first = breakAt < 0 ? normalized : normalized.left(breakAt);
    int moreLines = 0;
    if (breakAt >= 0)
        for (const QString& line : normalized.mid(breakAt).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) ++moreLines;
    first.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const std::string utf8 = visibleCommand(first).toStdString();
    QString shown = QString::fromStdString(utf8);
    if (graphemeCount(utf8) > static_cast<size_t>(kShownLimit)) {
        shown = QString::fromStdString(std::string(graphemePrefix(utf8, kShownLimit - 1))) + QStringLiteral("…");
        cut = true;
    }
    if (moreLines > 0) {
        moreNote = QStringLiteral(" (+%1 more %2)").arg(moreLines).arg(moreLines == 1 ? "line" : "lines");
        cut = true;
    }
    commandLine = shown;
    shownCommand = commandLine + moreNote;
}

QString PermissionRequest::title(const Session& chat) const {
    if (isCommand) return QStringLiteral("Run ") + shownCommand + QStringLiteral("?");
    QString title = visibleCommand(chat.requestTitle.value_or(QString()));
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return title + QStringLiteral("?");
}

QString PermissionRequest::detail(const Session& chat, bool armed, bool shortened) const {
    const QString confirm = armed ? QStringLiteral(" · ⏎ again to confirm") : QString();
    if (risk) return QStringLiteral("⚠ ") + QString::fromStdString(risk->reason) + confirm;
    const QString cutNote = shortened && !armed ? QStringLiteral(" · shortened, point at it to read it all") : QString();
    return displayName(chat.agent) + QStringLiteral(" · ") + chat.project + cutNote + confirm;
}

}  // namespace quillaro::app
