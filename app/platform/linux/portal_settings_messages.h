// What the settings portal's Read replies and SettingChanged signals say
// about the two settings the app follows, read from the messages alone: a
// value of another type than the setting has, or wrapped deeper than the
// portal wraps it, says nothing. Plain functions, no connection.
#pragma once

#include <QDBusMessage>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quillaro::app::PortalSettingsMessages {

// GNOME's "enable-animations" (a boolean) or the appearance's
// "color-scheme" (a number; 1 is dark).
struct Setting {
    enum class Name { animations, darkScheme };
    Name name;
    bool on = false;
};

// The (group, key) pairs of those settings, as Read asks for them.
std::vector<std::pair<QString, QString>> followed();

// The reply to Read(group, key).
std::optional<Setting> readReply(const QString& group, const QString& key, const QDBusMessage& reply);

// The SettingChanged signal.
std::optional<Setting> settingChanged(const QDBusMessage& signal);

}  // namespace quillaro::app::PortalSettingsMessages
