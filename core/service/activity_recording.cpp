/*
 * Turns hook events into history records in two steps: the event's kind, and for some events its
 * tool, selects a timeline kind, and a record is then filled from the event. An event without a
 * timeline kind yields no record. Nothing is stored here; the caller receives the finished record.
 */
#include "core/service/activity_recording.h"

#include <array>
#include <string_view>

#include "core/base/text.h"
#include "core/model/tool_describer.h"

namespace quillaro {
namespace {

// Must be in lower case, since the tool's name is lowered before the comparison. Writing counts as
// an edit here.
constexpr std::array<std::string_view, 4> kEditToolNames{"edit", "write", "multiedit", "apply_patch"};

TimelineKind kindOfTool(const std::optional<std::string>& toolName) {
    if (!toolName) return TimelineKind::tool;
    std::string name = asciiLowercased(*toolName);
    if (ToolDescriber::shellNames().count(name)) return TimelineKind::shell;
    for (auto edit : kEditToolNames)
        if (name == edit) return TimelineKind::edit;
    return TimelineKind::tool;
}

}  // namespace

std::optional<TimelineKind> activityKind(const AgentEvent& event, std::optional<TimelineKind> kindOverride) {
    switch (event.kind) {
        // The switch names each kind without a default, so a compiler can warn when a new event
        // kind is not handled.
        case EventKind::sessionStarted:
        case EventKind::sessionEnded: return TimelineKind::session;
        case EventKind::working:
        case EventKind::toolStarted:
        case EventKind::message: return std::nullopt;
        case EventKind::toolFinished:
        // An override wins over the tool's name. Without one, "Bash" or "Write" is classified by
        // name, and an event with no tool name becomes a plain tool entry.
        case EventKind::permissionRequested: return kindOverride ? *kindOverride : kindOfTool(event.toolName);
        case EventKind::turnFinished: return TimelineKind::message;
        case EventKind::notification:
        case EventKind::interrupted: return TimelineKind::notice;
        case EventKind::compaction: return TimelineKind::compaction;
        case EventKind::error: return TimelineKind::error;
        case EventKind::userPrompt: return TimelineKind::reply;
    }
    return std::nullopt;
}

std::optional<ActivityRecord> activityRecord(const AgentEvent& event, std::optional<TimelineKind> kindOverride,
                                             const std::optional<std::string>& text) {
    auto kind = activityKind(event, kindOverride);
    if (!kind) return std::nullopt;
    ActivityRecord record;
    // The id is new on each call, so passing the same event twice gives two distinct records.
    record.id = UUID::random();
    record.time = event.receivedAt;
    record.agent = event.agent;
    record.sessionId = event.sessionId;
    if (event.projectPath) record.project = ToolDescriber::lastPathComponent(*event.projectPath);
    record.kind = *kind;
    record.text = text ? *text : event.title ? *event.title : std::string(rawValue(event.kind));
    record.detail = event.detail;
    return record;
}

}  // namespace quillaro
