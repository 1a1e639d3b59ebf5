// Reduce motion and dark mode from the desktop's settings portal
// (org.freedesktop.portal.Settings: GNOME's "enable-animations" and the
// appearance "color-scheme"), followed as they change. Without a portal the
// palette decides dark mode and motion stays on. QUILLARO_REDUCE_MOTION=1
// forces reduced motion.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <optional>

#include "app/platform/desktop_preferences.h"
#include "app/platform/linux/portal_settings_messages.h"

namespace quillaro::app {

class PortalDesktopPreferences : public QObject, public DesktopPreferences {
    Q_OBJECT
public:
    explicit PortalDesktopPreferences(QDBusConnection bus = QDBusConnection::sessionBus());

    bool reduceMotion() const override;
    bool darkMode() const override;

private slots:
    void settingChanged(const QDBusMessage& signal);

private:
    void read(const QString& group, const QString& key);
    void apply(const std::optional<PortalSettingsMessages::Setting>& setting);

    QDBusConnection bus_;
    bool forcedReduceMotion_ = false;
    std::optional<bool> animations_;
    std::optional<bool> dark_;
};

}  // namespace quillaro::app
