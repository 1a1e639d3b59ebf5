// Where MATE's notification daemon shows its notifications: its setting
// "popup-location" (org.mate.NotificationDaemon), read through GSettings
// as the daemon reads it, from whichever store the desktop keeps settings
// in (dconf), and followed as it changes.
#pragma once

#include <QString>

#include <functional>

#include "app/platform/notifications.h"

struct _GSettings;

namespace quillaro::app {

class MateNotificationPlace {
public:
    // `changed` is called on the GUI thread once the setting has changed.
    explicit MateNotificationPlace(std::function<void()> changed);
    ~MateNotificationPlace();
    MateNotificationPlace(const MateNotificationPlace&) = delete;
    MateNotificationPlace& operator=(const MateNotificationPlace&) = delete;

    // The place the setting names: the daemon's default, the top right, when
    // its settings are not installed, and also (with a line in the system
    // log) for a location it does not know.
    NotificationPlace read() const;

    // The place a location names; absent for one the daemon does not know.
    static std::optional<NotificationPlace> of(const QString& location);

private:
    _GSettings* settings_ = nullptr;
    std::function<void()> changed_;
};

}  // namespace quillaro::app
