#include "app/popup/permission_request.h"

#include <QStringList>

#include "app/kit/key_hint.h"
#include "app/store/command_display.h"
#include "core/base/text.h"

namespace quillaro::app {

PermissionRequest::PermissionRequest(const Session& chat) {
    const RequestRisk judged(chat);
    isCommand = judged.isCommand;
    risk = judged.risk;
    commandLine = judged.commandLine;
    if (judged.moreLines > 0)
        moreNote = QStringLiteral(" (+%1 more %2)").arg(judged.moreLines).arg(judged.moreLines == 1 ? "line" : "lines");
    shownCommand = commandLine + moreNote;
    cut = judged.shortened;
}

QString PermissionRequest::title(const Session& chat) const {
    if (isCommand) return QStringLiteral("Run ") + shownCommand + QStringLiteral("?");
    QString title = visibleCommand(chat.requestTitle.value_or(QString()));
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return title + QStringLiteral("?");
}

const QString& PermissionRequest::confirmNote() {
    static const QString note = QStringLiteral(" · ⏎ again to confirm");
    return note;
}

QString PermissionRequest::detailEnd(bool armed, bool shortened) const {
    const QString confirm = armed ? confirmNote() : QString();
    // A risk leaves no room for more; otherwise the chat's own window shows
    // every line (pointing shows it too, as the tooltip).
    if (risk || !shortened || armed) return confirm;
    return QStringLiteral(" · shortened, %1 shows it all").arg(inAppKeyHint(QStringLiteral("⌘O")));
}

QString PermissionRequest::detail(const Session& chat, bool armed, bool shortened,
                                  std::optional<std::pair<int, int>> place) const {
    // Two requests alike read alike: where it stands says that another came.
    const QString placeNote = place ? QStringLiteral(" · %1 of %2").arg(place->first).arg(place->second) : QString();
    const QString lead = risk ? QStringLiteral("⚠ ") + QString::fromStdString(risk->reason)
                              : displayName(chat.agent) + QStringLiteral(" · ") + chat.project + placeNote;
    return lead + detailEnd(armed, shortened);
}

QString PermissionRequest::because(const Session& chat) const {
    if (risk || !isCommand || !chat.askedBecause) return {};
    return *chat.askedBecause;
}

QString PermissionRequest::quote(const Session& chat) const {
    // A prompt can steer what the agent says about a command: its words are
    // shown as its own, never in place of where it runs.
    if (risk || !isCommand || !chat.commandDescription || chat.commandDescription->trimmed().isEmpty()) return {};
    QString words = visibleCommand(chat.commandDescription->trimmed());
    words.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral(" · “") + words + QStringLiteral("”");
}

}  // namespace quillaro::app
