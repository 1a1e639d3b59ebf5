#include "app/shell/update_manager.h"

#include <QCoreApplication>

QString UpdateManager::versionText() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Quillaro ") + (version.isEmpty() ? QStringLiteral("?") : version);
}
