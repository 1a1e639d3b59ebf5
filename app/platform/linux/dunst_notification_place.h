// Where dunst shows its notifications: "origin" and "offset" in the
// "[global]" group of its settings (an old version's X geometry
// "geometry = 300x5-30+20" where neither is set); the top right, 10 in and
// 50 down, when they say nothing. Its settings are the most important
// "dunst/dunstrc" of the configuration folders, then the drop-ins of its
// "dunstrc.d" folder ("*.conf", in the order of their names), each over
// the one before; or, for a dunst started with "-conf FILE" or
// "-config FILE", that file alone.
#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/notifications.h"

namespace quillaro::app::DunstNotificationPlace {

// The settings file a dunst started with `arguments` (its command line,
// the program first) in the folder `started` was given, if any: "~/" is
// the home folder, a relative path is from `started`.
std::optional<std::filesystem::path> givenFile(const std::vector<std::string>& arguments,
                                               const std::filesystem::path& started);

// The files dunst reads from `folders` (most important first), in the
// order it reads them; only `given` when it was given one.
std::vector<std::filesystem::path> files(const std::vector<std::filesystem::path>& folders,
                                         const std::optional<std::filesystem::path>& given = std::nullopt);
// What to follow for a change of those files: the files, and each folder,
// its dunst folder and its drop-in folder, where one may be made or saved
// anew; a given file and its folder.
std::vector<std::filesystem::path> followed(const std::vector<std::filesystem::path>& folders,
                                            const std::optional<std::filesystem::path>& given = std::nullopt);

// The place the texts (in the order read) name between them; absent when
// one names a place this reader does not understand.
std::optional<NotificationPlace> in(const std::vector<QByteArray>& texts);

// The place the files name; the default, with a line in the system log,
// when they name one it does not understand.
NotificationPlace read(const std::vector<std::filesystem::path>& folders,
                       const std::optional<std::filesystem::path>& given = std::nullopt);

}  // namespace quillaro::app::DunstNotificationPlace
