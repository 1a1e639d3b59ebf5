// A chat's timeline: the kinds of entries (shared with the activity records)
// and one entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/clock.h"
#include "core/base/enum_names.h"
#include "core/model/timeline_texts.h"
#include "core/model/uuid.h"

namespace quillaro {

enum class TimelineKind { session, tool, shell, edit, read, message, compaction, permission, reply, error, notice };

template <>
struct EnumNames<TimelineKind> {
    static constexpr std::array<std::string_view, 11> names{
        "session", "tool", "shell", "edit", "read", "message", "compaction", "permission", "reply", "error", "notice"};
};

// The title and detail are set whole, and shared by the entry's copies.
struct TimelineItem {
    TimelineItem() = default;
    TimelineItem(UUID entryId, Date at, TimelineKind entryKind, std::string_view text,
                 std::optional<std::string_view> detail = std::nullopt)
        : id(entryId), time(at), kind(entryKind), texts_(text, detail) {}

    UUID id;
    Date time = 0;
    TimelineKind kind = TimelineKind::notice;

    std::string_view text() const { return texts_.text(); }
    std::optional<std::string_view> detail() const { return texts_.detail(); }
    void setDetail(std::optional<std::string_view> detail) { texts_ = TimelineTexts(text(), detail); }

    bool operator==(const TimelineItem&) const = default;

private:
    TimelineTexts texts_;
};

// {"id", "time", "kind", "text", "detail"?}; "detail" alone is optional.
JSONValue toJSON(const TimelineItem& item);
bool fromJSON(const JSONValue& value, TimelineItem& item);

// The entry kind of a finished tool, from the agent's tool name (any case):
// shell tools, editing tools, reading tools, else a plain tool.
TimelineKind timelineKind(const std::optional<std::string>& toolName);

}  // namespace quillaro
