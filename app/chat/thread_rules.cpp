/*
 * Turns a session's state and a thread's rows into plain values and strings for display: the
 * blocks at the foot, how much of an activity group is listed, the wording of steps, and whether a
 * question can still be answered. The functions keep no state between calls and need no order;
 * what the user opened comes in as a read-only ThreadViewState.
 */
#include "app/chat/thread_rules.h"

#include <algorithm>

#include "core/base/text.h"

namespace quillaro::app::ThreadRules {

Foot foot(const Session& session, ContinuePlan plan, bool saved, bool hasReceipt, bool hasRows, bool live) {
    const SessionStatus s = session.status;
    Foot f;
    f.emptyState = !hasRows && s != SessionStatus::working && s != SessionStatus::needsPermission;
    f.receipt = hasReceipt;
    f.permission = s == SessionStatus::needsPermission && session.command.has_value();
    f.working = s == SessionStatus::working;
    // Needs working, as stallStop needs this, so a quiet session in another status never warns;
    // 180 quiet seconds count, 179 do not.
    f.stalled = f.working && session.quietSeconds >= stallSeconds;
    f.stallStop = f.stalled && session.canStop;
    // While live, an ended session qualifies whatever the plan; a finished or idle one needs
    // stillOpen, or saved with a plan other than replyNow.
    f.ended = live && (s == SessionStatus::ended ||
                       (plan != ContinuePlan::replyNow && (s == SessionStatus::finished || s == SessionStatus::idle) &&
                        (plan == ContinuePlan::stillOpen || saved)));
    return f;
}

QString stallText(int quietSeconds) {
    // Whole minutes, rounded down but at least 1: 200 seconds give 3, 45 give 1.
    return QStringLiteral("No activity for %1 · it may have stopped").arg(elapsedText(std::max(quietSeconds / 60, 1)));
}

QString workingText(Agent agent) { return displayName(agent) + QStringLiteral(" is working"); }

Group group(const UUID& id, size_t count, bool isLast, SessionStatus status, const ThreadViewState& state) {
    size_t limit = 3;
    bool open = isLast && status == SessionStatus::working;
    // Of 20 steps an opened group lists 12 and hides 8, or lists 20 with its id in showAll too;
    // unopened, it lists 3 and hides 17.
    if (state.expanded.contains(id)) {
        open = true;
        limit = state.showAll.contains(id) ? count : 12;
    }
    // The counts are unsigned, so subtracting without the check would wrap for a short group.
    return {open, std::min(limit, count), count > limit ? count - limit : 0};
}

QString showEarlierText(size_t hidden) {
    return QStringLiteral("Show %1 earlier %2").arg(hidden).arg(hidden == 1 ? "step" : "steps");
}

QString stepSymbol(TimelineEvent::Kind kind) {
    using Kind = TimelineEvent::Kind;
    switch (kind) {
        case Kind::tool: return QStringLiteral("wrench.and.screwdriver");
        case Kind::shell: return QStringLiteral("terminal");
        case Kind::edit: return QStringLiteral("pencil");
        case Kind::message: return QStringLiteral("text.bubble");
        case Kind::compaction: return QStringLiteral("arrow.down.right.and.arrow.up.left");
        case Kind::permission: return QStringLiteral("hand.raised");
        case Kind::reply: return QStringLiteral("arrowshape.turn.up.left");
        case Kind::error: return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

QStringList groupSymbols(const std::vector<TimelineEvent>& events) {
    std::set<QString> names;
    for (const TimelineEvent& e : events) names.insert(stepSymbol(e.kind));
    QStringList out;
    for (const QString& name : names) {
        if (out.size() == 3) break;
        out << name;
    }
    return out;
}

QString stepHeadline(const TimelineEvent& event) { return event.title.isEmpty() ? event.text : event.title; }

std::optional<QString> stepDetail(const TimelineEvent& event) {
    // Comparing with the headline, which may be the event's text, keeps one line from showing
    // twice.
    if (event.kind == TimelineEvent::Kind::shell || !event.detail || event.detail->isEmpty() ||
        *event.detail == stepHeadline(event))
        return std::nullopt;
    return event.detail;
}

bool isLong(const QString& agentText) { return graphemeCount(agentText.toStdString()) > longMessage; }

QuestionState question(const std::vector<ChatRow>& rows, size_t index, bool replyHeld) {
    QuestionState q;
    std::optional<size_t> lastQuestion;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].as<ChatRow::Question>()) lastQuestion = i;
    q.latest = lastQuestion == index;
    // A later question doesn't end the search, so one user row can answer several earlier
    // questions.
    for (size_t i = index + 1; i < rows.size(); ++i) {
        if (const auto* user = rows[i].as<ChatRow::User>()) {
            q.answered = user->text;
            break;
        }
    }
    q.canAnswer = q.latest && !q.answered && replyHeld;
    return q;
}

}  // namespace quillaro::app::ThreadRules
