// What the sessions page shows, without a widget: the search and agent
// filter, the live sections, the day groups of the history, the counts, the
// empty states and the "ago" texts. Everything is computed afresh from the
// store's lists on each redraw; the time, time zone and locale come in as
// arguments so the rules are tested at a fixed moment.
#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

#include "app/kit/empty_state_text.h"
#include "app/store/view_types.h"

namespace quillaro::app {

enum class SessionsTab { live, history };

// "Live", "History": the tab buttons' titles.
QString tabTitle(SessionsTab tab);
// The agent chips' labels: "CC", "Cx", "Cu", "AG".
QString chipLabel(Agent agent);

// The page's search text and agent filter.
struct SessionsFilter {
    QString query;
    std::optional<Agent> agent;  // none: every agent

    // Any search text (spaces included) or an agent.
    bool narrows() const { return !query.isEmpty() || agent.has_value(); }
    // The agent matches, and the trimmed, lower-cased query is one substring of
    // the title, the project, the agent's name or the status word.
    bool matches(const Session& chat) const;
};

std::vector<const Session*> filtered(const std::vector<const Session*>& chats, const SessionsFilter& filter);
std::vector<const Session*> pointersTo(const std::vector<Session>& chats);

// The Live tab's chats: the listed chats (see listedChats) that have not
// ended. An ended chat stays listed for a while after its end, for the
// popup and the digit keys; the page shows it under History only.
std::vector<const Session*> liveChats(const std::vector<Session>& sessions);

// Chats of a tab's unfiltered list by agent; all of them for none.
int chipCount(const std::vector<const Session*>& list, std::optional<Agent> agent);

struct ChatGroup {
    QString title;
    std::vector<const Session*> chats;  // in input order
};

// The live list (already in listed order, already filtered) in its sections
// "Needs you", "Working" and "Recent"; empty sections are left out.
std::vector<ChatGroup> liveSections(const std::vector<const Session*>& listed);

// The past chats grouped by the calendar date of their last activity (now
// when they have none) in `zone`: "Today", "Yesterday", else the locale's day
// and short month, with the year added for another year than now's. Groups
// come in the order of their first chat.
std::vector<ChatGroup> dayGroups(const std::vector<const Session*>& chats, Date now, const QTimeZone& zone,
                                 const QLocale& locale);

// "now" under a minute (and for the future), else "<n>m ago", "<n>h ago", "<n>d ago".
std::optional<QString> agoLabel(std::optional<Date> date, Date now);

// What the page says when the tab's filtered list is empty.
EmptyStateText emptyStateFor(SessionsTab tab, const SessionsFilter& filter);

// The session list's own empty state (no chats at all).
EmptyStateText allQuiet();

}  // namespace quillaro::app
