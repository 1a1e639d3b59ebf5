/*
 * Holds the portal's latest word on two settings, so that reduceMotion() and darkMode() answer at
 * once without asking the bus. Replies to the first reads and later change signals both end in
 * apply(), which stores the value and calls onChanged. Until a setting's first usable answer its
 * optional stays empty and the fallback holds.
 */
#include "app/platform/linux/portal_desktop_preferences.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QPalette>

#include "app/platform/linux/portal_settings_messages.h"

namespace quillaro::app {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

PortalDesktopPreferences::PortalDesktopPreferences(QDBusConnection bus) : bus_(std::move(bus)) {
    forcedReduceMotion_ = qEnvironmentVariable("QUILLARO_REDUCE_MOTION") == QLatin1String("1");
    // The whole message comes to the slot, whatever its types: the reader checks them.
    bus_.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    // Asked only after the signal is connected, so a change made between the two steps is not
    // missed.
    for (const auto& [group, key] : PortalSettingsMessages::followed()) read(group, key);
}

// An empty optional is not equal to false, so an unanswered read does not reduce motion.
bool PortalDesktopPreferences::reduceMotion() const { return forcedReduceMotion_ || animations_ == false; }

bool PortalDesktopPreferences::darkMode() const {
    if (dark_) return *dark_;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void PortalDesktopPreferences::read(const QString& group, const QString& key) {
    auto message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kInterface, QStringLiteral("Read")) << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    // The reply holds only a value, so the group and key are captured to tell which setting it
    // answers.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        apply(PortalSettingsMessages::readReply(group, key, w->reply()));
    });
}

void PortalDesktopPreferences::settingChanged(const QDBusMessage& signal) {
    apply(PortalSettingsMessages::settingChanged(signal));
}

void PortalDesktopPreferences::apply(const std::optional<PortalSettingsMessages::Setting>& setting) {
    // A message that says nothing leaves the last known value in place.
    if (!setting) return;
    using Name = PortalSettingsMessages::Setting::Name;
    (setting->name == Name::animations ? animations_ : dark_) = setting->on;
    if (onChanged) onChanged();
}

}  // namespace quillaro::app
