// Where lxqt-notificationd shows its notifications: "placement" in its
// settings, "lxqt/notifications.conf" of the configuration folders (the
// first that sets it, most important first); the bottom right, its own
// default, when none does.
#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/platform/notifications.h"

namespace quillaro::app::LxqtNotificationPlace {

// The settings file in each of `folders`, in the order they count.
std::vector<std::filesystem::path> files(const std::vector<std::filesystem::path>& folders);

// The placement the text sets: absent when it sets none; the default when
// it sets one this reader does not understand (`understood` false).
std::optional<NotificationPlace> in(const QByteArray& text, bool& understood);

// The place the files set; the default, with a line in the system log,
// for a placement it does not understand.
NotificationPlace read(const std::vector<std::filesystem::path>& folders);

}  // namespace quillaro::app::LxqtNotificationPlace
