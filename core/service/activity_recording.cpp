// Activity recording and the noting of a chat's host, agent process and
// title. The look-ups that walk processes or read transcripts run on the
// work queue, never on the hook call's thread.
#include "core/service/activity_recording.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/base/text.h"
#include "core/model/tool_describer.h"
#include "core/records/title_resolver.h"
#include "core/service/process_probe.h"
#include "core/service/quillaro_service.h"
#include "core/service/turn_probe.h"

namespace quillaro {
namespace {

constexpr std::array<std::string_view, 4> kEditToolNames{"edit", "write", "multiedit", "apply_patch"};
constexpr double kTitleRetryInterval = 60;
constexpr double kWriteCheckInterval = 1.5;
constexpr int kHostSearchSteps = 10;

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
        case EventKind::sessionStarted:
        case EventKind::sessionEnded: return TimelineKind::session;
        case EventKind::working:
        case EventKind::toolStarted:
        case EventKind::message: return std::nullopt;
        case EventKind::toolFinished:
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

void QuillaroService::record(const AgentEvent& event, std::optional<TimelineKind> kindOverride,
                             std::optional<std::string> text) {
    if (auto line = activityRecord(event, kindOverride, text)) activity_.append(*line);
}

void QuillaroService::noteSession(const SessionKey& key, const std::optional<std::string>& host,
                                  std::optional<int32_t> agentPid) {
    if (host) store_.setHost(*host, key);
    if (agentPid) {
        store_.setAgentPid(*agentPid, key);
        auto chat = store_.chat(key);
        if (!chat || !chat->hostApp) {
            workQueue_.async([this, key, pid = *agentPid] {
                if (auto found = ProcessProbe::hostBundleId(pid, kHostSearchSteps)) store_.setHost(*found, key);
            });
        }
    }
    auto chat = store_.chat(key);
    if (!chat || chat->title || !chat->transcriptPath) return;
    {
        std::lock_guard lock(lock_);
        Date now = clock_.now();
        auto tried = titleTried_.find(key);
        if (tried != titleTried_.end() && now < tried->second + kTitleRetryInterval) return;
        titleTried_[key] = now;
    }
    workQueue_.async([this, key, path = *chat->transcriptPath] {
        if (auto title = TitleResolver::title(key.agent, path)) store_.setTitle(*title, key);
    });
}

bool QuillaroService::hasWrittenAgain(const Session& chat) {
    if (!chat.userMessagesAtEnd || !chat.transcriptPath) return false;
    {
        std::lock_guard lock(lock_);
        Date now = clock_.now();
        auto checked = lastWriteCheck_.find(chat.key);
        if (checked != lastWriteCheck_.end() && now < checked->second + kWriteCheckInterval) return false;
        lastWriteCheck_[chat.key] = now;
    }
    // The transcript is read behind the hook calls, at most once per chat in
    // that interval.
    auto lines = TurnProbe::userMessages(chat.agent(), *chat.transcriptPath);
    if (!lines) return false;
    const auto atEnd = static_cast<size_t>(std::max<int64_t>(0, *chat.userMessagesAtEnd));
    if (TurnProbe::hasNewMessage(*lines, atEnd, chat.sentBeforeEnd.value_or(std::vector<std::string>{}))) return true;
    // The extra messages are the system's own replies: not looked at again.
    if (lines->size() > atEnd) store_.setMessagesAtEnd(chat.key, static_cast<int64_t>(lines->size()));
    return false;
}

}  // namespace quillaro
