/*
 * Judges the request in the constructor and stores the findings as plain fields. The risk comes
 * from the whole command, while the display line is made from its first paragraph.
 */
#include "app/store/request_risk.h"

#include <QStringList>

#include "app/store/command_display.h"
#include "core/base/text.h"
#include "core/hook/payload_limits.h"

namespace quillaro::app {

const QString RequestRisk::kCutReason = QStringLiteral("cut short before it reached Quillaro");

RequestRisk::RequestRisk(const Session& chat) : RequestRisk(chat.command, chat.commandIsShell, chat.requestTitle) {}

RequestRisk::RequestRisk(const std::optional<QString>& command, bool commandIsShell,
                         const std::optional<QString>& requestTitle) {
    isCommand = commandIsShell || !requestTitle || requestTitle->startsWith(QStringLiteral("Run "));
    // For anything else the fields keep their defaults, so needsConfirm is false.
    if (!isCommand || !command) return;
    const std::string text = command->toStdString();
    cutOnTheWay = PayloadLimits::holdsCutText(text);
    // A cut command isn't assessed: what is left could look harmless without its end.
    risk = cutOnTheWay ? CommandRisk::Finding{kCutReason.toStdString()} : CommandRisk::assess(text);

    QString normalized = *command;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype breakAt = normalized.indexOf(QStringLiteral("\n\n"));
    QString first = breakAt < 0 ? normalized : normalized.left(breakAt);
    // For "a", "b" and "c" with empty lines between them, "a" is shown and moreLines is 2.
    if (breakAt >= 0)
        for (const QString& line : normalized.mid(breakAt).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) ++moreLines;
    first.replace(QLatin1Char('\n'), QLatin1Char(' '));

    // Done before measuring, because making characters visible can change the length.
    const std::string visible = visibleCommand(first).toStdString();
    commandLine = QString::fromStdString(visible);
    if (graphemeCount(visible) > static_cast<size_t>(kShownLimit)) {
        // 159 characters and the "…" make up the 160 allowed.
        commandLine = QString::fromStdString(std::string(graphemePrefix(visible, kShownLimit - 1))) + QStringLiteral("…");
        shortened = true;
    }
    if (moreLines > 0) shortened = true;
}

}  // namespace quillaro::app
