/*
 * Builds the version line from the version set on the application object, with a question mark
 * when that is empty.
 */
#include "app/shell/update_manager.h"

#include <QCoreApplication>

namespace quillaro::app {

QString UpdateManager::versionText() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Quillaro ") + (version.isEmpty() ? QStringLiteral("?") : version);
}

}  // namespace quillaro::app
