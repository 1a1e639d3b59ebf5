// The notification server stacks its notifications above every window: a
// window of ours placed in their corner moves off it.
#pragma once

#include <QRectF>

namespace quillaro::app {

class Notifications;
class Screens;

// `frame` kept clear of the corner where the server shows its notifications,
// and of those it shows now, on the screen the frame's centre is on; as it
// was when the server does not say where that is.
QRectF clearOfNotifications(const QRectF& frame, const Screens& screens, const Notifications* notifications);

}  // namespace quillaro::app
