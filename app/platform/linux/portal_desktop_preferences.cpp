#include "app/platform/linux/portal_desktop_preferences.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace quillaro::app {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal's Read wraps the value in one variant more than it says.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

PortalDesktopPreferences::PortalDesktopPreferences(QDBusConnection bus) : bus_(std::move(bus)) {
    forcedReduceMotion_ = qEnvironmentVariable("QUILLARO_REDUCE_MOTION") == QLatin1String("1");
    bus_.connect(kPortalService, kPortalPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(kInterfaceGroup, kAnimations);
    read(kAppearance, kColorScheme);
}

bool PortalDesktopPreferences::reduceMotion() const { return forcedReduceMotion_ || animations_ == false; }

bool PortalDesktopPreferences::darkMode() const {
    if (dark_) return *dark_;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void PortalDesktopPreferences::read(const QString& group, const QString& key) {
    auto message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kInterface, QStringLiteral("Read")) << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError()) apply(group, key, unwrapped(reply.value()));
    });
}

void PortalDesktopPreferences::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    apply(group, key, unwrapped(value.variant()));
}

void PortalDesktopPreferences::apply(const QString& group, const QString& key, const QVariant& value) {
    if (group == kInterfaceGroup && key == kAnimations) animations_ = value.toBool();
    else if (group == kAppearance && key == kColorScheme) dark_ = value.toUInt() == 1;
    else return;
    if (onChanged) onChanged();
}

}  // namespace quillaro::app
