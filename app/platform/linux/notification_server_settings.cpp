#include "app/platform/linux/notification_server_settings.h"

#include "app/platform/linux/dunst_notification_place.h"
#include "app/platform/linux/lxqt_notification_place.h"
#include "app/platform/linux/plasma_notification_corner.h"

namespace quillaro::app::NotificationServerSettings {

Kind of(const NotificationServerMessages::ServerInformation& server) {
    if (server.name == QLatin1String("xfce4-notifyd")) return Kind::xfce;
    if (server.name == QLatin1String("Plasma")) return Kind::plasma;
    if (server.name == QLatin1String("dunst")) return Kind::dunst;
    if (server.name == QLatin1String("lxqt-notificationd")) return Kind::lxqt;
    // GNOME's older daemon gives the same name.
    if (server.name == QLatin1String("Notification Daemon") && server.vendor == QLatin1String("MATE")) return Kind::mate;
    return Kind::other;
}

std::optional<InFiles> readFiles(Kind kind, const std::vector<std::filesystem::path>& folders, const Started& started) {
    if (folders.empty()) return std::nullopt;
    // Saving a file may put a new one in its place, and the watch of the
    // old one ends: the folders are followed too, for a file saved anew or made later.
    const auto withFolders = [](std::vector<std::filesystem::path> files) {
        std::vector<std::filesystem::path> followed;
        for (const auto& file : files) followed.insert(followed.end(), {file, file.parent_path()});
        return followed;
    };
    switch (kind) {
    case Kind::plasma: {
        const auto file = folders.front() / "plasmanotifyrc";
        return InFiles{{PlasmaNotificationCorner::read(file), {}}, withFolders({file})};
    }
    case Kind::dunst: {
        const auto given = DunstNotificationPlace::givenFile(started.arguments, started.folder);
        return InFiles{DunstNotificationPlace::read(folders, given), DunstNotificationPlace::followed(folders, given)};
    }
    case Kind::lxqt:
        return InFiles{LxqtNotificationPlace::read(folders), withFolders(LxqtNotificationPlace::files(folders))};
    default: return std::nullopt;
    }
}

}  // namespace quillaro::app::NotificationServerSettings
