// SettingsMirrors: the settings the settings page edits, as the app store
// publishes them. Each mirror takes its first value from the settings once
// (a time-out that is not whole minutes shows rounded; the file keeps it);
// assigning one publishes it, writes it through to "settings.json" (when the
// store has a back end) and takes effect at once: the sound engine's mute,
// the notification permission, launch at login and the update checks. Every
// assignment runs its steps, also when the value is unchanged. GUI thread only.
#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

#include "app/store/store_services.h"
#include "core/base/result.h"
#include "core/settings/settings.h"

namespace quillaro {
class SettingsStore;
}

namespace quillaro::app {

class SettingsMirrors : public QObject {
    Q_OBJECT
public:
    // `settings` is the service's settings store, or null without a back end.
    SettingsMirrors(SettingsStore* settings, StoreServices services, QObject* parent = nullptr);

    // The permission time-out in whole minutes: seconds ÷ 60, halves away
    // from zero, limited to 1…10.
    static double minutesOf(double permissionTimeoutSeconds);

    QStringList quickReplies() const { return quickReplies_; }
    bool glowEnabled() const { return glowEnabled_; }
    bool soundEnabled() const { return soundEnabled_; }
    // Why no sound can play (no audio output), once a sound found out; none
    // until then, and again once a sound plays.
    std::optional<QString> soundProblem() const { return soundProblem_; }
    bool notificationsEnabled() const { return notificationsEnabled_; }
    // The system will not show our notifications; false until known.
    bool notificationsBlocked() const { return notificationsBlocked_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    // Why launch at login cannot be turned on here (no installed program); none when it can.
    std::optional<QString> launchAtLoginUnavailable() const;
    bool checkForUpdates() const { return checkForUpdates_; }
    double hookTimeoutMinutes() const { return hookTimeoutMinutes_; }

    void setQuickReplies(const QStringList& replies);
    void setGlowEnabled(bool on);
    // Mutes or unmutes the sound engine; switching on plays the finished alert once.
    void setSoundEnabled(bool on);
    // Switching on with a back end sends a test notification and learns whether it was blocked.
    void setNotificationsEnabled(bool on);
    // Changes the login item at once. On failure the mirror and the setting
    // show the real state and the error tells why.
    Status setLaunchAtLogin(bool on);
    void setCheckForUpdates(bool on);
    // Stores minutes × 60 as the permission time-out, as given.
    void setHookTimeoutMinutes(double minutes);
    // Asks again whether notifications are blocked, while they are on (the
    // user may have changed the desktop's settings since).
    void recheckBlocked();

signals:
    // Any mirror, notificationsBlocked or soundProblem was assigned.
    void changed();

private:
    void write(const std::function<void(QuillaroSettings&)>& change);
    void setBlocked(bool blocked);

    SettingsStore* settings_;
    StoreServices services_;
    QStringList quickReplies_;
    bool glowEnabled_ = true;
    bool soundEnabled_ = false;
    bool notificationsEnabled_ = false;
    bool notificationsBlocked_ = false;
    std::optional<QString> soundProblem_;
    bool launchAtLogin_ = false;
    bool checkForUpdates_ = true;
    double hookTimeoutMinutes_ = 5;
};

}  // namespace quillaro::app
