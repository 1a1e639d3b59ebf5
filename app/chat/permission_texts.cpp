#include "app/chat/permission_texts.h"

#include <QDir>

#include "app/kit/command_display.h"

namespace quillaro::app::PermissionTexts {

QString title(const std::optional<QString>& requestTitle) {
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
    QString path = QDir::cleanPath(*projectPath);
    const QString base = QDir::cleanPath(home);
    if (!base.isEmpty() && base != QStringLiteral("/")) {
        if (path == base)
            path = QStringLiteral("~");
        else if (path.startsWith(base + u'/'))
            path = u'~' + path.mid(base.size());
    }
    return QStringLiteral("in ") + visibleCommand(path);
}

}  // namespace quillaro::app::PermissionTexts
