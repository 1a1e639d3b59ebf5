/*
 * Finds the corner lxqt-notificationd is set to use. read() goes through the paths of files(),
 * loads each and asks in() for its placement; the first text that sets one decides, whether or not
 * its value is known.
 */
#include "app/platform/linux/lxqt_notification_place.h"

#include <array>
#include <utility>

#include "app/platform/linux/ini_settings.h"
#include "core/base/system_log.h"

namespace quillaro::app::LxqtNotificationPlace {

namespace {

using C = NotificationCorner;

constexpr NotificationPlace kDefault{C::bottomRight, {}};

// The vertical part comes first here, so the left edge is "center-left".
const std::array<std::pair<const char*, C>, 9> kPlacements{{
    {"top-left", C::topLeft},
    {"top-center", C::top},
    {"top-right", C::topRight},
    {"center-left", C::left},
    {"center-center", C::centre},
    {"center-right", C::right},
    {"bottom-left", C::bottomLeft},
    {"bottom-center", C::bottom},
    {"bottom-right", C::bottomRight},
}};

}  // namespace

// Paths are not checked for existence; read() skips those without a text.
std::vector<std::filesystem::path> files(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> found;
    for (const auto& folder : folders) found.push_back(folder / "lxqt" / "notifications.conf");
    return found;
}

std::optional<NotificationPlace> in(const QByteArray& text, bool& understood) {
    // Overwritten at each match, so the last placement in a text wins, without its quotes and in
    // lower case.
    std::optional<QByteArray> placement;
    IniSettings::forEach(text, [&](const IniSettings::Setting& setting) {
        // Qt keeps a program's own settings in "[General]".
        if ((setting.group.isEmpty() || setting.group == "[General]") && setting.key == "placement")
            placement = IniSettings::unquoted(setting.value).toLower();
    });
    understood = true;
    // Absent with `understood` true lets read() go on to the next folder.
    if (!placement) return std::nullopt;
    for (const auto& [name, corner] : kPlacements)
        if (*placement == name) return NotificationPlace{corner, {}};
    // An unknown name still yields a place, so read() logs it and stops there instead of trying
    // less important folders.
    understood = false;
    return kDefault;
}

NotificationPlace read(const std::vector<std::filesystem::path>& folders) {
    for (const auto& file : files(folders)) {
        const auto text = IniSettings::readFile(file);
        if (!text) continue;
        bool understood = true;
        const auto place = in(*text, understood);
        if (!understood)
            logToSystem("lxqt-notificationd's placement in " + file.string() +
                        " is not understood: its bottom right is kept clear");
        if (place) return *place;
    }
    return kDefault;
}

}  // namespace quillaro::app::LxqtNotificationPlace
