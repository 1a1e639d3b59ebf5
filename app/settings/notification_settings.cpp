#include "app/settings/notification_settings.h"

#include <QProcess>
#include <QProcessEnvironment>

std::optional<NotificationSettings> NotificationSettings::forDesktop(const QString& currentDesktop) {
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

bool NotificationSettings::open() {
    const auto settings = forDesktop(QProcessEnvironment::systemEnvironment().value("XDG_CURRENT_DESKTOP"));
    return settings && QProcess::startDetached(settings->program, settings->arguments);
}
