/*
 * Both readers check the outer arguments with dbusArguments, then hand the value to setting(),
 * which unwraps it and accepts it only when group, key and type all match. A read's reply does not
 * name its setting, so the caller does; the signal names its own.
 */
#include "app/platform/linux/portal_settings_messages.h"

#include <QDBusVariant>
#include <QMetaType>

#include "app/platform/linux/dbus_arguments.h"

namespace quillaro::app::PortalSettingsMessages {

namespace {

const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// Read wraps the value in one variant more than it says; a value wrapped
// deeper than that is no setting.
constexpr int kMostWrappings = 2;

std::optional<Setting> setting(const QString& group, const QString& key, const QVariant& wrapped) {
    QVariant value = wrapped;
    // A number in two variants is unwrapped at counts 0 and 1 and then ends the loop; a third
    // variant meets the limit at count 2 and is refused.
    for (int wrappings = 0; value.metaType() == QMetaType::fromType<QDBusVariant>(); ++wrappings) {
        if (wrappings == kMostWrappings) return std::nullopt;
        value = value.value<QDBusVariant>().variant();
    }
    if (group == kInterfaceGroup && key == kAnimations && value.metaType().id() == QMetaType::Bool)
        return Setting{Setting::Name::animations, value.toBool()};
    // Any number but 1 still gives a setting, with `on` false: 0 or 2 means not dark, which
    // differs from no answer.
    if (group == kAppearance && key == kColorScheme && value.metaType().id() == QMetaType::UInt)
        return Setting{Setting::Name::darkScheme, value.toUInt() == 1};
    return std::nullopt;
}

}  // namespace

// A pair added here also needs its own branch in setting(), or its answers are dropped.
std::vector<std::pair<QString, QString>> followed() { return {{kInterfaceGroup, kAnimations}, {kAppearance, kColorScheme}}; }

std::optional<Setting> readReply(const QString& group, const QString& key, const QDBusMessage& reply) {
    auto arguments = dbusArguments(reply, QDBusMessage::ReplyMessage, {qMetaTypeId<QDBusVariant>()});
    if (!arguments) return std::nullopt;
    return setting(group, key, arguments->front());
}

std::optional<Setting> settingChanged(const QDBusMessage& signal) {
    auto arguments = dbusArguments(signal, QDBusMessage::SignalMessage,
                                   {QMetaType::QString, QMetaType::QString, qMetaTypeId<QDBusVariant>()});
    if (!arguments) return std::nullopt;
    return setting(arguments->at(0).toString(), arguments->at(1).toString(), arguments->at(2));
}

}  // namespace quillaro::app::PortalSettingsMessages
