#include "app/platform/linux/plasma_notification_corner.h"

#include <QList>

#include <array>
#include <utility>

#include "app/platform/linux/xdg_config.h"
#include "core/base/file_io.h"

namespace quillaro::app::PlasmaNotificationCorner {

namespace {

constexpr NotificationCorner kDefault = NotificationCorner::bottomRight;
// The file holds a few short settings.
constexpr size_t kLargest = 64 * 1024;

const std::array<std::pair<const char*, NotificationCorner>, 6> kPositions{{
    {"topleft", NotificationCorner::topLeft},
    {"topcenter", NotificationCorner::top},
    {"topright", NotificationCorner::topRight},
    {"bottomleft", NotificationCorner::bottomLeft},
    {"bottomcenter", NotificationCorner::bottom},
    {"bottomright", NotificationCorner::bottomRight},
}};

}  // namespace

std::filesystem::path settingsFile(const std::filesystem::path& home) {
    return xdgConfigHome(home) / "plasmanotifyrc";
}

NotificationCorner in(const QByteArray& text) {
    QByteArray value;
    bool inGroup = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            // "[Notifications]", or "[Notifications][$i]" when the group is locked.
            inGroup = line.startsWith("[Notifications]");
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals < 0) continue;
        QByteArray key = line.left(equals).trimmed();
        // A key may carry flags ("PopupPosition[$i]"); one with a language is a translation.
        if (const qsizetype bracket = key.indexOf('['); bracket >= 0) {
            if (key.mid(bracket + 1, 1) != "$") continue;
            key.truncate(bracket);
        }
        // The last of a key's lines is the one read.
        if (key.trimmed() == "PopupPosition") value = line.mid(equals + 1).trimmed().toLower();
    }
    for (const auto& [name, corner] : kPositions)
        if (value == name) return corner;
    return kDefault;
}

NotificationCorner read(const std::filesystem::path& file) {
    const auto text = readSmallFile(file, kLargest);
    return text.ok() ? in(QByteArray::fromStdString(*text)) : kDefault;
}

}  // namespace quillaro::app::PlasmaNotificationCorner
