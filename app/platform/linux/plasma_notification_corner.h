// Where Plasma shows its notifications: the "PopupPosition" of the group
// "Notifications" in the user's "plasmanotifyrc". Unset, or "CloseToWidget",
// they show by the notifications' icon in its panel, at the bottom right
// unless the user moved that panel.
#pragma once

#include <QByteArray>

#include <filesystem>

#include "app/platform/notifications.h"

namespace quillaro::app::PlasmaNotificationCorner {

// The corner the file's text names; the bottom right for anything else.
NotificationCorner in(const QByteArray& text);

// The corner the file names; the bottom right when it is missing,
// unreadable or larger than any such file.
NotificationCorner read(const std::filesystem::path& file);

}  // namespace quillaro::app::PlasmaNotificationCorner
