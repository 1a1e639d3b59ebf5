#include "app/platform/linux/plasma_notification_corner.h"

#include <QList>

#include <array>
#include <utility>

#include "app/platform/linux/ini_settings.h"

namespace quillaro::app::PlasmaNotificationCorner {

namespace {

constexpr NotificationCorner kDefault = NotificationCorner::bottomRight;

const std::array<std::pair<const char*, NotificationCorner>, 6> kPositions{{
    {"topleft", NotificationCorner::topLeft},
    {"topcenter", NotificationCorner::top},
    {"topright", NotificationCorner::topRight},
    {"bottomleft", NotificationCorner::bottomLeft},
    {"bottomcenter", NotificationCorner::bottom},
    {"bottomright", NotificationCorner::bottomRight},
}};

}  // namespace

NotificationCorner in(const QByteArray& text) {
    QByteArray value;
    IniSettings::forEach(text, [&](const IniSettings::Setting& setting) {
        // "[Notifications]", or "[Notifications][$i]" when the group is locked.
        if (!setting.group.startsWith("[Notifications]")) return;
        QByteArray key = setting.key;
        // A key may carry flags ("PopupPosition[$i]"); one with a language is a translation.
        if (const qsizetype bracket = key.indexOf('['); bracket >= 0) {
            if (key.mid(bracket + 1, 1) != "$") return;
            key.truncate(bracket);
        }
        // The last of a key's lines is the one read.
        if (key.trimmed() == "PopupPosition") value = setting.value.toLower();
    });
    for (const auto& [name, corner] : kPositions)
        if (value == name) return corner;
    return kDefault;
}

NotificationCorner read(const std::filesystem::path& file) {
    const auto text = IniSettings::readFile(file);
    return text ? in(*text) : kDefault;
}

}  // namespace quillaro::app::PlasmaNotificationCorner
