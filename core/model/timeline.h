// A chat's timeline: the kinds of entries (shared with the activity records),
// one entry and the entries of one chat.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A chat's entries, oldest first, read like a vector. Copies share the
// entries until one of them is changed: a chat's record is copied on every
// change from hook threads, and most changes leave the timeline as it was,
// so that copy costs one shared pointer rather than every entry. The
// shared entries never change; any thread may read them.
class Timeline {
public:
    using Items = std::vector<TimelineItem>;
    using value_type = TimelineItem;
    using const_iterator = Items::const_iterator;
    using const_reverse_iterator = Items::const_reverse_iterator;

    Timeline() = default;
    Timeline(Items items);
    Timeline(std::initializer_list<TimelineItem> items) : Timeline(Items(items)) {}
    template <class Iterator>
    Timeline(Iterator first, Iterator last) : Timeline(Items(first, last)) {}

    const Items& items() const;
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const_reverse_iterator rbegin() const { return items().rbegin(); }
    const_reverse_iterator rend() const { return items().rend(); }
    size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const TimelineItem& operator[](size_t index) const { return items()[index]; }
    const TimelineItem& at(size_t index) const { return items().at(index); }
    const TimelineItem& front() const { return items().front(); }
    const TimelineItem& back() const { return items().back(); }

    // The entries to change, this copy's own from here on (copied when shared).
    Items& edit();
    void push_back(TimelineItem item) { edit().push_back(std::move(item)); }
    void reserve(size_t count) { edit().reserve(count); }
    void clear() { items_.reset(); }

    bool operator==(const Timeline& other) const { return items_ == other.items_ || items() == other.items(); }

private:
    std::shared_ptr<Items> items_;  // none while empty
};

JSONValue toJSON(const Timeline& timeline);
bool fromJSON(const JSONValue& value, Timeline& timeline);
bool fromJSON(JSONValue&& value, Timeline& timeline);  // takes the texts out of `value`

// The entry kind of a finished tool, from the agent's tool name (any case):
// shell tools, editing tools, reading tools, else a plain tool.
TimelineKind timelineKind(const std::optional<std::string>& toolName);

}  // namespace quillaro
