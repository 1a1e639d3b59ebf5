// ThreadRules: what a chat's thread shows besides its rows (the blocks at its
// foot and the empty state) and how each row shows given what the user opened.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

#include "app/chat/chat_row.h"
#include "app/store/continue_plan.h"
#include "app/store/view_types.h"

namespace quillaro::app {

// What the user opened in one thread; lives as long as the thread's view.
struct ThreadViewState {
    std::set<UUID> expanded;  // activity groups opened
    std::set<UUID> longOpen;  // long agent messages unfolded
    std::set<UUID> showAll;   // groups whose every step is listed
};

namespace ThreadRules {

// Quiet for this long or more, a working agent may have stopped.
inline constexpr int stallSeconds = 180;
// Longer agent messages (in graphemes) fold to a few lines.
inline constexpr size_t longMessage = 700;
inline constexpr int foldedLines = 10;

struct Foot {
    bool emptyState = false;
    bool receipt = false;
    bool permission = false;
    bool working = false;
    bool stalled = false;    // the working indicator warns instead of showing dots
    bool stallStop = false;  // and offers to stop the agent
    bool ended = false;      // the ended notice
};
Foot foot(const Session& session, ContinuePlan plan, bool saved, bool hasReceipt, bool hasRows);

// "No activity for 3m · it may have stopped".
QString stallText(int quietSeconds);
// "<Agent> is working".
QString workingText(Agent agent);

// How an activity group shows: open or folded, how many of its newest steps
// are listed (newest first) and how many are behind "Show n earlier steps".
struct Group {
    bool open = false;
    size_t shown = 0;
    size_t hidden = 0;
};
Group group(const UUID& id, size_t count, bool isLast, SessionStatus status, const ThreadViewState& state);
QString showEarlierText(size_t hidden);
// The symbol of a step's kind.
QString stepSymbol(TimelineEvent::Kind kind);
// The distinct symbols of the steps, by name, at most three.
QStringList groupSymbols(const std::vector<TimelineEvent>& events);
// The step's main line, and the second line when it adds something.
QString stepHeadline(const TimelineEvent& event);
std::optional<QString> stepDetail(const TimelineEvent& event);

bool isLong(const QString& agentText);

// A question row: whether it is the thread's latest question, what the user
// answered after it (the first user row that follows), and whether its
// options can still answer.
struct QuestionState {
    bool latest = false;
    std::optional<QString> answered;
    bool canAnswer = false;
};
QuestionState question(const std::vector<ChatRow>& rows, size_t index, bool replyHeld);

}  // namespace ThreadRules
}  // namespace quillaro::app
