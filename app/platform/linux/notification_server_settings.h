// The notification servers whose settings say where they show their
// notifications, known by their answer to GetServerInformation, and where
// those that keep them in files keep them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/platform/linux/notification_server_messages.h"
#include "app/platform/notifications.h"

namespace quillaro::app::NotificationServerSettings {

// Xfconf keeps xfce4-notifyd's, GSettings MATE's, files the others'.
enum class Kind { xfce, mate, plasma, dunst, lxqt, other };
Kind of(const NotificationServerMessages::ServerInformation& server);

// How the running server was started, as far as it can be read: its
// command line (the program first) and the folder it was started in.
struct Started {
    std::vector<std::string> arguments;
    std::filesystem::path folder;
};

// Where a server that keeps its settings in files under the configuration
// `folders` (most important first), or in those its command line names,
// shows its notifications now, and the files and folders whose change may
// move them; absent for the others.
struct InFiles {
    NotificationPlace place;
    std::vector<std::filesystem::path> followed;
};
std::optional<InFiles> readFiles(Kind kind, const std::vector<std::filesystem::path>& folders,
                                 const Started& started = {});

}  // namespace quillaro::app::NotificationServerSettings
