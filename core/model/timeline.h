// A chat's timeline: the kinds of entries (shared with the activity records)
// and one entry.
#pragma once

#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/base/enum_names.h"
#include "core/model/uuid.h"

namespace quillaro {

enum class TimelineKind { session, tool, shell, edit, read, message, compaction, permission, reply, error, notice };

template <>
struct EnumNames<TimelineKind> {
    static constexpr std::array<std::string_view, 11> names{
        "session", "tool", "shell", "edit", "read", "message", "compaction", "permission", "reply", "error", "notice"};
};

struct TimelineItem {
    UUID id;
    Date time = 0;
    TimelineKind kind = TimelineKind::notice;
    std::string text;
    std::optional<std::string> detail;

    bool operator==(const TimelineItem&) const = default;
};

// {"id", "time", "kind", "text", "detail"?}; "detail" alone is optional.
JSONValue toJSON(const TimelineItem& item);
bool fromJSON(const JSONValue& value, TimelineItem& item);
bool fromJSON(JSONValue&& value, TimelineItem& item);  // takes the texts out of `value`

// The entry kind of a finished tool, from the agent's tool name (any case):
// shell tools, editing tools, reading tools, else a plain tool.
TimelineKind timelineKind(const std::optional<std::string>& toolName);

}  // namespace quillaro
