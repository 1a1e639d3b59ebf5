// What the system notification of one alert says: the agent (and project)
// as its summary; as its body the command a permission request asks to run,
// once, with the agent's description of it and any risk, or for other
// alerts the title and the start of the detail. A permission request gets
// Allow and Deny, except a command that needs a second look (risky, cut on
// its way here, or longer than the body shows): a notification has no
// second press, so it offers Deny and Review, which opens the popup on it.
#pragma once

#include <optional>

#include "app/platform/notifications.h"
#include "core/model/session.h"
#include "core/service/alert.h"

namespace NotificationContent {

inline constexpr size_t kDetailLimit = 140;

Notifications::Message of(const quillaro::Alert& alert, const std::optional<quillaro::Session>& session);

// The one notification that says notifications work.
Notifications::Message test();

}  // namespace NotificationContent
