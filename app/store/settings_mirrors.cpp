/*
 * Keeps an in-memory copy of the editable settings, fills it once from the settings store and
 * carries each assignment outward. A setter assigns its field and then calls write(), which
 * announces the change before the store is updated. The sound engine and the update checks are
 * driven after that, while the login item is changed before it, because its result decides the
 * value saved. Answers about notifications and sound arrive through callbacks holding a QPointer,
 * so one that comes after this object is gone does nothing.
 */
#include "app/store/settings_mirrors.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "core/base/system_log.h"
#include "core/settings/settings_store.h"

namespace quillaro::app {

namespace {

QStringList textsOf(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& text : texts) list.append(QString::fromStdString(text));
    return list;
}

std::vector<std::string> textsOf(const QStringList& list) {
    std::vector<std::string> texts;
    for (const QString& text : list) texts.push_back(text.toStdString());
    return texts;
}

}  // namespace

// For example, 90 seconds is 1.5 and gives 2, 20 seconds rounds to 0 and is raised to 1, and 3600
// seconds is cut from 60 to 10.
double SettingsMirrors::minutesOf(double permissionTimeoutSeconds) {
    // std::round takes halves away from zero.
    return std::clamp(std::round(permissionTimeoutSeconds / 60), 1.0, 10.0);
}

SettingsMirrors::SettingsMirrors(SettingsStore* settings, StoreServices services, QObject* parent)
    : QObject(parent), settings_(settings), services_(services) {
    // Without a store the defaults of QuillaroSettings apply, not the field initialisers in the
    // header.
    const QuillaroSettings first = settings_ ? settings_->current() : QuillaroSettings();
    quickReplies_ = textsOf(first.quickReplies);
    glowEnabled_ = first.glowEnabled;
    soundEnabled_ = first.soundEnabled;
    notificationsEnabled_ = first.systemNotificationsEnabled;
    launchAtLogin_ = first.launchAtLogin;
    checkForUpdates_ = first.checkForUpdates;
    // A saved time-out that is not whole minutes shows as the nearest
    // minute, and stays as the user set it until the stepper is pressed.
    hookTimeoutMinutes_ = minutesOf(first.permissionTimeoutSeconds);
    if (services_.sound) {
        services_.sound->setMuted(!soundEnabled_);
        // Told on the sound's own thread: the mirror hears of it on the GUI thread, while it lives.
        QPointer<SettingsMirrors> self(this);
        services_.sound->whenCannotPlay([self](std::string problem) {
            auto* app = QCoreApplication::instance();
            if (!app) return;
            // Posted to the application and not to `self`, so that the sound's thread doesn't
            // dereference a mirror the GUI thread may be destroying; the null check runs on the
            // GUI thread.
            QMetaObject::invokeMethod(
                app,
                [self, problem = QString::fromStdString(problem)] {
                    if (!self) return;
                    self->soundProblem_ = problem.isEmpty() ? std::nullopt : std::optional<QString>(problem);
                    emit self->changed();
                },
                Qt::QueuedConnection);
        });
    }
    if (services_.updates) services_.updates->setAutomatic(checkForUpdates_);
    recheckBlocked();
}

void SettingsMirrors::recheckBlocked() {
    // While notifications are off nothing is asked, and the last known answer stays.
    if (!settings_ || !notificationsEnabled_ || !services_.notifications) return;
    QPointer<SettingsMirrors> self(this);
    services_.notifications->checkBlocked([self](bool blocked) {
        if (self) self->setBlocked(blocked);
    });
}

void SettingsMirrors::write(const std::function<void(QuillaroSettings&)>& change) {
    emit changed();
    if (settings_) settings_->update(change);
}

void SettingsMirrors::setBlocked(bool blocked) {
    notificationsBlocked_ = blocked;
    emit changed();
}

void SettingsMirrors::setQuickReplies(const QStringList& replies) {
    quickReplies_ = replies;
    write([texts = textsOf(replies)](QuillaroSettings& s) { s.quickReplies = texts; });
}

void SettingsMirrors::setGlowEnabled(bool on) {
    glowEnabled_ = on;
    write([on](QuillaroSettings& s) { s.glowEnabled = on; });
}

void SettingsMirrors::setSoundEnabled(bool on) {
    // The old value is kept so that assigning true twice plays the alert once.
    const bool was = std::exchange(soundEnabled_, on);
    write([on](QuillaroSettings& s) { s.soundEnabled = on; });
    if (!services_.sound) return;
    // Unmuting comes before the alert, which would otherwise meet a muted engine.
    services_.sound->setMuted(!on);
    if (on && !was) services_.sound->playAlert(Alert::Kind::finished);
}

void SettingsMirrors::setNotificationsEnabled(bool on) {
    const bool was = std::exchange(notificationsEnabled_, on);
    write([on](QuillaroSettings& s) { s.systemNotificationsEnabled = on; });
    if (!settings_ || !on || was) return;
    // With no notifier there is nobody to ask, so blocked is set at once instead of by a callback.
    if (!services_.notifications) {
        setBlocked(true);
        return;
    }
    QPointer<SettingsMirrors> self(this);
    services_.notifications->sendTest([self](bool blocked) {
        if (self) self->setBlocked(blocked);
    });
}

std::optional<QString> SettingsMirrors::launchAtLoginUnavailable() const {
    if (!services_.loginItem) return std::nullopt;
    auto reason = services_.loginItem->unavailable();
    if (!reason) return std::nullopt;
    return QString::fromStdString(*reason);
}

// Without a store or a login item the system is left alone: the mirror takes `on` and success is
// returned.
Status SettingsMirrors::setLaunchAtLogin(bool on) {
    Status applied = success();
    launchAtLogin_ = on;
    if (settings_ && services_.loginItem) {
        applied = services_.loginItem->setEnabled(on);
        if (!applied) {
            logToSystem("launch at login couldn't be changed: " + applied.error().message);
            // Reads the real state back, since a failed change doesn't prove that the item still
            // has the opposite of `on`.
            launchAtLogin_ = services_.loginItem->isEnabled();
        }
    }
    write([value = launchAtLogin_](QuillaroSettings& s) { s.launchAtLogin = value; });
    return applied;
}

void SettingsMirrors::setCheckForUpdates(bool on) {
    checkForUpdates_ = on;
    write([on](QuillaroSettings& s) { s.checkForUpdates = on; });
    if (services_.updates) services_.updates->setAutomatic(on);
}

// No limit applies here: 5 is saved as 300 seconds, and the range of minutesOf() only shapes the
// value taken at construction.
void SettingsMirrors::setHookTimeoutMinutes(double minutes) {
    hookTimeoutMinutes_ = minutes;
    write([minutes](QuillaroSettings& s) { s.permissionTimeoutSeconds = minutes * 60; });
}

}  // namespace quillaro::app
