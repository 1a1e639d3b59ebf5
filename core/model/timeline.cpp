/*
 * Turns entries and whole timelines into JSON and back, and sorts tool names into entry kinds. A
 * timeline's entries sit behind a shared pointer: reads go through items(), and changes through
 * edit(), which first parts this copy from the others. The readers build their result aside and
 * assign it only once all of it was read, so a failed read leaves the target as it was.
 */
#include "core/model/timeline.h"

#include <algorithm>
#include <array>

#include "core/base/text.h"
#include "core/json/json_coding.h"
#include "core/model/tool_describer.h"

namespace quillaro {

JSONValue toJSON(const TimelineItem& item) {
    return JSONObjectBuilder()
        .add("id", item.id)
        .add("time", item.time)
        .add("kind", item.kind)
        .add("text", item.text())
        .add("detail", item.detail())
        .build();
}

bool fromJSON(const JSONValue& value, TimelineItem& item) {
    UUID id;
    Date time = 0;
    TimelineKind kind{};
    std::string_view text;
    std::optional<std::string_view> detail;
    JSONObjectReader reader(value);
    reader.required("id", id).required("time", time).required("kind", kind).required("text", text);
    reader.optional("detail", detail);
    // Text and detail are only views up to here; the TimelineItem built below copies their bytes
    // into a block of its own.
    if (!reader.ok()) return false;
    item = TimelineItem(id, time, kind, text, detail);
    return true;
}

Timeline::Timeline(Items items) {
    // An empty list allocates nothing and leaves the pointer null, which items() reads as no
    // entries.
    if (!items.empty()) items_ = std::make_shared<Items>(std::move(items));
}

const Timeline::Items& Timeline::items() const {
    // One static empty list serves every null timeline, so the returned reference and iterators
    // from separate begin() and end() calls belong to the same vector.
    static const Items none;
    return items_ ? *items_ : none;
}

// Call this again after copying the timeline: a write through a reference fetched before the copy
// would show in both.
Timeline::Items& Timeline::edit() {
    // Only copies share the entries, and only through this object could
    // another copy be made: one that is alone here stays alone.
    if (!items_) items_ = std::make_shared<Items>();
    else if (items_.use_count() > 1) items_ = std::make_shared<Items>(*items_);
    return *items_;
}

JSONValue toJSON(const Timeline& timeline) { return toJSON(timeline.items()); }

bool fromJSON(const JSONValue& value, Timeline& timeline) {
    Timeline::Items items;
    if (!fromJSON(value, items)) return false;
    timeline = Timeline(std::move(items));
    return true;
}

bool fromJSON(JSONValue&& value, Timeline& timeline) {
    Timeline::Items items;
    if (!fromJSON(std::move(value), items)) return false;
    timeline = Timeline(std::move(items));
    return true;
}

TimelineKind timelineKind(const std::optional<std::string>& toolName) {
    static constexpr std::array<std::string_view, 7> editNames{
        "edit", "write", "multiedit", "notebookedit", "apply_patch", "replace_file_content", "write_to_file"};
    static constexpr std::array<std::string_view, 5> readNames{"read", "view_file", "read_file", "grep", "glob"};
    if (!toolName) return TimelineKind::tool;
    // Only whole names match, in any case: "Bash" gives shell and "Grep" gives read, while
    // "read_files" falls through to tool.
    std::string name = asciiLowercased(*toolName);
    auto among = [&](const auto& names) { return std::find(names.begin(), names.end(), name) != names.end(); };
    if (ToolDescriber::shellNames().contains(name)) return TimelineKind::shell;
    if (among(editNames)) return TimelineKind::edit;
    if (among(readNames)) return TimelineKind::read;
    return TimelineKind::tool;
}

}  // namespace quillaro
