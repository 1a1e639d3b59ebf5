/*
 * Turns the core's chats into the records and timeline entries that the views show. viewRecord
 * fills in what comes from the chat itself and ends with retimeRecord, which sets the parts that
 * depend on the clock and on running processes, so those can be refreshed alone. timelineEvents
 * builds the entries separately, and the record carries only a stamp of them. The core's timeline
 * runs oldest first, so it is read from the back.
 */
#include "app/store/session_records.h"

#include <algorithm>
#include <climits>

#include "app/store/app_store.h"
#include "core/base/text.h"
#include "core/model/let_go_notice.h"

namespace quillaro::app {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Clamped before the cast: a time that lies in the future gives 0, and a huge span gives INT_MAX
// instead of wrapping.
int nonNegative(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, INT_MAX)); }

// What ended a chat, in words, from the agent's end reason. The catch-all
// "other" says nothing, so the entry reads "Session ended" alone.
std::optional<std::string_view> endReason(std::string_view reason) {
    static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"clear", "cleared with /clear"},
        {"logout", "signed out"},
        {"prompt_input_exit", "exited at the prompt"},
        {"other", ""},
    };
    for (const auto& [raw, words] : kWords)
        if (reason == raw) return words.empty() ? std::nullopt : std::optional(words);
    // A reason not in the table is shown as the agent gave it. The view points into the caller's
    // text, which must outlive it.
    return reason;
}

TimelineEvent eventOf(const TimelineItem& item, const RecordContext& context) {
    TimelineEvent event;
    event.id = item.id;
    event.kind = eventKindOf(item.kind);
    event.title = qs(item.text());
    event.source = qs(rawValue(item.kind));
    std::optional<std::string_view> detail = item.detail();
    // Only session entries hold an end reason; the details of other kinds must not be translated.
    if (detail && item.kind == TimelineKind::session) detail = endReason(*detail);
    if (!detail) {
        event.text = event.title;
        return event;
    }
    const QString readable = context.readable(qs(*detail));
    // A title that already ends with the whole detail ("Asked: Run make" over "make") says it once.
    event.text = event.title.endsWith(readable)
                     ? event.title
                     : event.title + QStringLiteral(" — ") +
                           qs(graphemePrefix(readable.toStdString(), AppStore::inlineDetailLimit));
    // Cut from the detail itself, not from the readable form used in the line above, and with its
    // own limit.
    event.detail = qs(graphemePrefix(*detail, AppStore::detailLimit));
    return event;
}

// What the timeline shows of `chat`, as one number: its newest entries.
size_t timelineStamp(const quillaro::Session& chat) {
    // The same limit as in timelineEvents, so the stamp covers the entries that are shown and an
    // older one beyond the limit doesn't alter it.
    const size_t shownEntries = std::min(chat.timeline.size(), AppStore::timelineLimit);
    size_t stamp = shownEntries;
    // Multiplying after each step makes the order count, so the same values in another order give
    // a different stamp, barring a rare collision.
    auto mix = [&stamp](size_t value) { stamp = (stamp ^ value) * 1099511628211ULL; };
    for (auto item = chat.timeline.rbegin(); item != chat.timeline.rbegin() + static_cast<ptrdiff_t>(shownEntries); ++item) {
        mix(std::hash<UUID>{}(item->id));
        // The entry's own time goes in, not its age in words, so the stamp holds still as minutes
        // pass.
        mix(std::hash<double>{}(item->time));
        mix(static_cast<size_t>(item->kind));
        mix(std::hash<std::string_view>{}(item->text()));
        mix(item->detail() ? std::hash<std::string_view>{}(*item->detail()) : 0);
    }
    return stamp;
}

// The pointer leads into the chat's pending list and is valid only while that list is unchanged;
// null when no request is of this kind.
const PendingRequest* firstPending(const quillaro::Session& chat, PendingKind kind) {
    auto found = std::find_if(chat.pending.begin(), chat.pending.end(),
                              [kind](const PendingRequest& request) { return request.kind == kind; });
    return found == chat.pending.end() ? nullptr : &*found;
}

std::optional<QString> text(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return qs(*value);
}

}  // namespace

bool RecordContext::codexAppRunning() const {
    // Looked up at the first question and then remembered, so one context gives the same answer
    // for every chat it serves.
    if (!codexApp_) codexApp_ = processes_.isCodexAppRunning();
    return *codexApp_;
}

bool isShown(const quillaro::Session& chat) {
    // A chat with a request or at work is shown even with an empty timeline. Otherwise it takes at
    // least one entry that isn't about the session itself.
    if (!chat.pending.empty() || chat.status == quillaro::SessionStatus::working) return true;
    return std::any_of(chat.timeline.begin(), chat.timeline.end(),
                       [](const TimelineItem& item) { return item.kind != TimelineKind::session; });
}

Session viewRecord(const quillaro::Session& chat, SessionStatus shown, const UUID& id, const RecordContext& context) {
    const PendingRequest* permission = firstPending(chat, PendingKind::permission);
    const PendingRequest* reply = firstPending(chat, PendingKind::reply);
    const AgentKind kind = chat.key.agent;

    Session record;
    record.id = id;
    record.timelineStamp = timelineStamp(chat);
    record.agent = agentOf(kind);
    record.project = qs(chat.projectName());
    record.title = qs(chat.displayTitle());
    record.tint = agentTint(record.agent);
    if (permission) {
        // A request without a detail shows its title in place of the command.
        record.command = qs(permission->detail.value_or(permission->title));
        record.requestTitle = qs(permission->title);
        record.commandIsShell = permission->holdsShellCommand;
        record.commandDescription = text(permission->description);
        record.askedBecause = text(permission->askedBecause);
    }
    // The text of a held reply comes before the chat's last message, which is used when no reply
    // is held or it has no text.
    record.lastMessage = reply && reply->detail ? text(reply->detail) : text(chat.lastMessage);
    // Only the newest entry counts, so the notice goes away as soon as anything follows it.
    if (!chat.timeline.empty() && chat.timeline.back().kind == TimelineKind::notice &&
        isLetGoNotice(chat.timeline.back().text()))
        record.letGoNotice = qs(chat.timeline.back().text());
    record.key = chat.key;
    record.projectPath = text(chat.projectPath);
    record.lastActive = chat.lastActivityAt;
    record.replyHeld = reply != nullptr;
    // Counts requests of every kind, while heldPermissions below counts the permissions among
    // them.
    record.heldRequests = static_cast<int>(chat.pending.size());
    record.heldPermissions = static_cast<int>(std::count_if(
        chat.pending.begin(), chat.pending.end(), [](const PendingRequest& r) { return r.kind == PendingKind::permission; }));
    // With both kinds held, the id and time are the permission's, matching the command set above.
    if (const PendingRequest* held = permission ? permission : reply) {
        record.requestID = held->id;
        record.requestedAt = held->createdAt;
    }
    retimeRecord(record, chat, shown, context);
    return record;
}

std::vector<TimelineEvent> timelineEvents(const quillaro::Session& chat, const RecordContext& context) {
    const size_t shownEntries = std::min(chat.timeline.size(), AppStore::timelineLimit);
    std::vector<TimelineEvent> events;
    events.reserve(shownEntries);
    // Stays within the timeline, because shownEntries is never more than its size.
    for (auto item = chat.timeline.rbegin(); item != chat.timeline.rbegin() + static_cast<ptrdiff_t>(shownEntries); ++item) {
        events.push_back(eventOf(*item, context));
        events.back().time = agoText(item->time, context.now());
    }
    return events;
}

void retimeRecord(Session& record, const quillaro::Session& chat, SessionStatus shown, const RecordContext& context) {
    record.status = shown;
    // Whole minutes, rounded down: 119 seconds give 1.
    record.startedMinutesAgo = nonNegative(wholeSecondsBetween(chat.startedAt, context.now()) / 60);
    const AgentKind kind = chat.key.agent;
    const auto& processes = context.processes();
    // Cleared first because a refreshed record still holds the earlier answers, and a chat without
    // a process id skips the block below.
    record.canStop = record.agentRunning = false;
    if (chat.agentPid) {
        // An ended chat can't be stopped, even if its process is still there.
        record.canStop = shown != SessionStatus::ended && processes.canInterrupt(*chat.agentPid, kind);
        record.agentRunning = processes.isAgentRunning(*chat.agentPid, kind);
    }
    // A Codex chat may also belong to the running app, which is asked only when its own process
    // wasn't found. This leaves canStop as it is.
    if (!record.agentRunning && kind == AgentKind::codex) record.agentRunning = context.codexAppRunning();
    record.quietSeconds = nonNegative(wholeSecondsBetween(chat.lastActivityAt, context.now()));
}

}  // namespace quillaro::app
