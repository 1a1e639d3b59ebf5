/*
 * Collects the screen at the frame's centre and the notifications' rectangles, and lets
 * WindowPlacement work out the clear frame.
 */
#include "app/windows/clear_of_notifications.h"

#include "app/platform/notifications.h"
#include "app/platform/screens.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

QRectF clearOfNotifications(const QRectF& frame, const Screens& screens, const Notifications* notifications) {
    const auto screen = screens.screenAt(frame.center());
    if (!screen || !notifications) return frame;
    std::vector<QRectF> onScreen;
    // Converted from Qt's coordinates into the screen space the frame is given in.
    for (const QRectF& shown : notifications->onScreen()) onScreen.push_back(screens.space().fromQt(shown));
    return WindowPlacement::clearOfNotifications(frame, screen->visibleFrame, notifications->place(), onScreen);
}

}  // namespace quillaro::app
