#include "app/popup/permission_request.h"

#include <QStringList>

#include "core/base/text.h"

namespace quillaro::app {

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

QString visibleEscapes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (isControl(c) || isBidiControl(c))
            out += QStringLiteral("\\u{%1}").arg(QString::number(static_cast<uint>(c), 16).toUpper());
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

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

    const std::string utf8 = visibleEscapes(first).toStdString();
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
    return visibleEscapes(chat.requestTitle.value_or(QString())) + QStringLiteral("?");
}

QString PermissionRequest::detail(const Session& chat, bool armed, bool shortened) const {
    const QString confirm = armed ? QStringLiteral(" · ⏎ again to confirm") : QString();
    if (risk) return QStringLiteral("⚠ ") + QString::fromStdString(risk->reason) + confirm;
    const QString cutNote = shortened && !armed ? QStringLiteral(" · shortened, point at it to read it all") : QString();
    return displayName(chat.agent) + QStringLiteral(" · ") + chat.project + cutNote + confirm;
}

}  // namespace quillaro::app
