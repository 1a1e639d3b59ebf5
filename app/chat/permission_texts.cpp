/*
 * Turns the raw fields of a request into the lines its card shows, with no state between calls. An
 * empty optional tells the card to leave that row out, so blank input must not come back as an
 * empty string.
 */
#include "app/chat/permission_texts.h"

#include <QDir>

#include "app/store/command_display.h"
#include "app/store/request_risk.h"
#include "core/base/home_abbreviated.h"

namespace quillaro::app::PermissionTexts {

QString title(const std::optional<QString>& requestTitle) {
    // "Run npm test" and a missing title both give the general question, "Use Search" becomes "Use
    // Search?", and a title that already ends in a question mark stays as it is.
    if (!requestTitle || requestTitle->isEmpty() || requestTitle->startsWith(QStringLiteral("Run ")))
        return QStringLiteral("Run this command?");
    return requestTitle->endsWith(u'?') ? *requestTitle : *requestTitle + u'?';
}

QString badge(const std::optional<QString>& requestTitle) {
    return requestTitle && requestTitle->startsWith(QStringLiteral("Use ")) ? QStringLiteral("Tool")
                                                                            : QStringLiteral("Shell");
}

std::optional<QString> location(const std::optional<QString>& projectPath, const QString& home) {
    if (!projectPath || projectPath->isEmpty()) return std::nullopt;
    // The path is cleaned before the home folder is shortened, so doubled slashes and ".." are
    // gone by then.
    const std::string path = homeAbbreviated(QDir::cleanPath(*projectPath).toStdString(), home.toStdString());
    return QStringLiteral("in ") + visibleCommand(QString::fromStdString(path));
}

std::optional<QString> description(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return visibleCommand(text->trimmed());
}

std::optional<QString> warning(const RequestRisk& risk, bool armed) {
    const QString again = QStringLiteral("Allow again to confirm");
    if (risk.risk) {
        const QString reason = QStringLiteral("⚠ ") + QString::fromStdString(risk.risk->reason);
        return armed ? reason + QStringLiteral(" · ") + again : reason;
    }
    if (armed) return again;
    return std::nullopt;
}

}  // namespace quillaro::app::PermissionTexts
