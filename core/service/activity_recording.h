// Which hook events become lines of the activity history, and how.
#pragma once

#include <optional>
#include <string>

#include "core/model/activity_log.h"
#include "core/model/agent_event.h"
#include "core/model/timeline.h"

namespace quillaro {

// The record kind of an event, or absent for events that leave no record.
// `kindOverride` counts only for tool and permission events.
std::optional<TimelineKind> activityKind(const AgentEvent& event, std::optional<TimelineKind> kindOverride);

// The record of an event: its text is `text`, else the event's title, else
// the event kind's stored name; its project the last component of the
// event's folder. Absent for events that leave no record.
std::optional<ActivityRecord> activityRecord(const AgentEvent& event, std::optional<TimelineKind> kindOverride,
                                             const std::optional<std::string>& text);

}  // namespace quillaro
