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
        .add("text", item.text)
        .add("detail", item.detail)
        .build();
}

namespace {

template <bool Taking>
bool readItem(typename BasicJSONObjectReader<Taking>::Value& value, TimelineItem& item) {
    TimelineItem read;
    BasicJSONObjectReader<Taking> reader(value);
    reader.required("id", read.id).required("time", read.time).required("kind", read.kind).required("text", read.text);
    reader.optional("detail", read.detail);
    if (!reader.ok()) return false;
    item = std::move(read);
    return true;
}

}  // namespace

bool fromJSON(const JSONValue& value, TimelineItem& item) { return readItem<false>(value, item); }
bool fromJSON(JSONValue&& value, TimelineItem& item) { return readItem<true>(value, item); }

TimelineKind timelineKind(const std::optional<std::string>& toolName) {
    static constexpr std::array<std::string_view, 7> editNames{
        "edit", "write", "multiedit", "notebookedit", "apply_patch", "replace_file_content", "write_to_file"};
    static constexpr std::array<std::string_view, 5> readNames{"read", "view_file", "read_file", "grep", "glob"};
    if (!toolName) return TimelineKind::tool;
    std::string name = asciiLowercased(*toolName);
    auto among = [&](const auto& names) { return std::find(names.begin(), names.end(), name) != names.end(); };
    if (ToolDescriber::shellNames().contains(name)) return TimelineKind::shell;
    if (among(editNames)) return TimelineKind::edit;
    if (among(readNames)) return TimelineKind::read;
    return TimelineKind::tool;
}

}  // namespace quillaro
