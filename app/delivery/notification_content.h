// What the system notification of one alert says: the agent (and project)
// as its summary, the alert's title and the start of its detail as its body,
// and Allow and Deny for a permission request.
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
