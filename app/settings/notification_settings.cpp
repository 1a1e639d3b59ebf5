/*
 * Maps the desktop's name to a settings program and starts it. forDesktop only picks from the
 * fixed table; forThisDesktop also resolves the program to a full path, or gives none; open() runs
 * whatever the struct then holds.
 */
#include "app/settings/notification_settings.h"

#include <QDir>
#include <QStandardPaths>

#include "core/base/child_process.h"

namespace quillaro::app {

std::optional<NotificationSettings> NotificationSettings::forDesktop(const QString& currentDesktop) {
    // The first known name in the list wins: "ubuntu:GNOME" passes over UBUNTU and matches GNOME.
    // Case and surrounding spaces don't matter.
    for (const QString& desktop : currentDesktop.split(':', Qt::SkipEmptyParts)) {
        const QString name = desktop.trimmed().toUpper();
        if (name == "GNOME" || name == "UNITY") return NotificationSettings{"gnome-control-center", {"notifications"}};
        if (name == "KDE") return NotificationSettings{"systemsettings", {"kcm_notifications"}};
        if (name == "XFCE") return NotificationSettings{"xfce4-notifyd-config", {}};
        if (name == "CINNAMON") return NotificationSettings{"cinnamon-settings", {"notifications"}};
        if (name == "MATE") return NotificationSettings{"mate-notification-properties", {}};
    }
    return std::nullopt;
}

std::optional<NotificationSettings> NotificationSettings::forThisDesktop(const QString& currentDesktop,
                                                                       const QString& searchPath) {
    auto settings = forDesktop(currentDesktop);
    if (!settings) return std::nullopt;
    QStringList folders;
    // Relative entries are dropped, as what they name depends on the current working directory.
    for (const QString& folder : searchPath.split(':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder)) folders << folder;
    // An empty list would have Qt search this process's own PATH instead.
    if (folders.isEmpty()) return std::nullopt;
    // The bare name is replaced by the path found, so open() starts that very file and doesn't
    // depend on a later search.
    settings->program = QStandardPaths::findExecutable(settings->program, folders);
    if (settings->program.isEmpty()) return std::nullopt;
    return settings;
}

bool NotificationSettings::open() const {
    std::vector<std::string> words;
    // Each argument stays a separate word, so none needs quoting.
    for (const QString& argument : arguments) words.push_back(argument.toStdString());
    return quillaro::startProgram(program.toStdString(), std::move(words)).ok();
}

}  // namespace quillaro::app
