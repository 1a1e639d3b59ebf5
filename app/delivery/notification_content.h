// What the system notification of one alert says. Its summary tells what the
// agent asks ("Claude Code wants to run a command"), then the project and the
// chat's title, so that chats of one project are told apart. Its body is the
// command a permission request asks to run, line by line, with the agent's
// description of it and any risk, or for other alerts the title and the start
// of the detail. A permission request gets Allow and Deny, except a command
// that needs a second look (risky, cut on its way here, or more than the body
// shows whole): a notification has no second press, so it offers Deny and
// Review, which opens the popup on it. A click on the notification of any
// request opens the popup on that request too.
#pragma once

#include <optional>

#include "app/platform/notifications.h"
#include "core/model/session.h"
#include "core/service/alert.h"

namespace quillaro::app {

namespace NotificationContent {

inline constexpr size_t kDetailLimit = 140;
inline constexpr size_t kTitleLimit = 60;
// The lines of a command the body shows; a longer one is reviewed in the popup.
inline constexpr int kCommandLines = 6;

Notifications::Message of(const quillaro::Alert& alert, const std::optional<quillaro::Session>& session);

// The one notification that says notifications work.
Notifications::Message test();

}  // namespace NotificationContent

}  // namespace quillaro::app
