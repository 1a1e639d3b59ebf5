/*
 * Checks how the panel selects, orders, groups and labels chats. Small hand-made session lists go
 * through the text and agent filter, then through the fixed display order, and that ordered list
 * is what gets cut into titled sections. Counts, empty-state texts and relative times are checked
 * from plain inputs. The day grouping tests pass the current time, the time zone and the locale
 * explicitly, so their results do not hang on the clock or settings of the machine.
 */
#include "app/panel/sessions_filter.h"

#include <gtest/gtest.h>

#include "app/store/listed_chats.h"
#include "app_support/qt_printing.h"
#include "chats.h"

namespace quillaro::app {
namespace {

using S = SessionStatus;

TEST(SessionsFilter, MatchesOneTrimmedLowerCaseSubstringOfTitleProjectAgentOrStatus) {
    // The three chats differ in agent, status, title and project, so a query can single one out
    // and show which field it hit: "waiting" is found only through the status of the third.
    const Session codex = chat(Agent::codex, S::working, "Tidy imports", "web");
    const Session permission = chat(Agent::claude, S::needsPermission, "login fix", "api");
    const Session waiting = chat(Agent::cursor, S::waitingReply, "Rename", "Café");
    struct Case {
        QString query;
        std::optional<Agent> agent;
        std::vector<bool> passes;  // codex, permission, waiting
    };
    // "fix login" fails although the second chat holds both words, because the query is looked up
    // as one piece, not word by word. In the last row "api" fits only the second chat and the
    // agent only the first, so nothing passes: both conditions must hold.
    const Case cases[] = {
        {"", std::nullopt, {true, true, true}},
        {"   ", std::nullopt, {true, true, true}},  // only spaces: nothing filtered
        {"CODEX", std::nullopt, {true, false, false}},
        {"waiting", std::nullopt, {false, false, true}},
        {"needs", std::nullopt, {false, true, false}},  // "Waiting for reply" does not hold it
        {"fix login", std::nullopt, {false, false, false}},
        {"\tlogin fix  ", std::nullopt, {false, true, false}},
        {"login fix\n", std::nullopt, {false, false, false}},  // line breaks are not trimmed
        {"cafe", std::nullopt, {false, false, false}},         // accents are not folded
        {"CAFÉ", std::nullopt, {false, false, true}},
        {"", Agent::codex, {true, false, false}},
        {"api", Agent::codex, {false, false, false}},
    };
    for (const auto& c : cases) {
        const SessionsFilter filter{c.query, c.agent};
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces. Comparing all three results at once shows in a failure which chat went
        // wrong.
        EXPECT_EQ((std::vector<bool>{filter.matches(codex), filter.matches(permission), filter.matches(waiting)}),
                  c.passes)
            << c.query.toStdString();
    }
}

TEST(SessionsFilter, ListsNeedsYouThenWorkingThenRecentInStoreOrderAndNumbersTheFirstNine) {
    std::vector<Session> sessions;
    // Each chat's title is its index here, so expected titles read as store positions. Permission
    // and reply requests sit at 2, 4 and 10, working chats at 1, 5 and 8. Finished, idle, error
    // and ended chats share the last group, still in store order.
    const S order[] = {S::finished, S::working, S::waitingReply, S::idle, S::needsPermission, S::working,
                       S::error,    S::ended,   S::working,      S::finished, S::needsPermission, S::idle};
    for (size_t i = 0; i < std::size(order); ++i)
        sessions.push_back(chat(Agent::claude, order[i], QString::number(i)));
    const auto listed = listedChats(sessions);
    EXPECT_EQ(titlesOf(listed),
              (std::vector<QString>{"2", "4", "10", "1", "5", "8", "0", "3", "6", "7", "9", "11"}));
    // Positions count from zero and digits from one, so position 8 gets the 9 and position 9 gets
    // no digit.
    EXPECT_EQ(listedDigit(0), 1);
    EXPECT_EQ(listedDigit(8), 9);
    EXPECT_EQ(listedDigit(9), std::nullopt);

    const auto sections = liveSections(listed);
    // An ASSERT rather than an EXPECT, since indexing into a shorter list below would be undefined
    // behaviour.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, "Needs you");
    EXPECT_EQ(titlesOf(sections[0].chats), (std::vector<QString>{"2", "4", "10"}));
    EXPECT_EQ(sections[1].title, "Working");
    EXPECT_EQ(titlesOf(sections[2].chats), (std::vector<QString>{"0", "3", "6", "7", "9", "11"}));
    // An empty section is left out, heading and all.
    const auto workingOnly = liveSections(filtered(listed, {"Working", std::nullopt}));
    ASSERT_EQ(workingOnly.size(), 1u);
    EXPECT_EQ(workingOnly[0].title, "Working");
    // The Live tab keeps the order and leaves out the ended chat (7), which History shows.
    EXPECT_EQ(titlesOf(liveChats(sessions)),
              (std::vector<QString>{"2", "4", "10", "1", "5", "8", "0", "3", "6", "9", "11"}));
}

TEST(SessionsFilter, CountsIgnoreTheSearchAndEmptyStatesFollowTabAndFilter) {
    // Two of the three chats are codex and one of those has ended, so the codex count is 2 over
    // the full list and 1 over the live one.
    const std::vector<Session> list{chat(Agent::codex, S::idle), chat(Agent::codex, S::ended),
                                    chat(Agent::claude, S::finished)};
    EXPECT_EQ(chipCount(pointersTo(list), std::nullopt), 3);
    EXPECT_EQ(chipCount(pointersTo(list), Agent::codex), 2);
    EXPECT_EQ(chipCount(liveChats(list), Agent::codex), 1);
    EXPECT_EQ(chipCount(pointersTo(list), Agent::antigravity), 0);
    EXPECT_EQ(chipCount({}, std::nullopt), 0);

    struct Case {
        SessionsTab tab;
        SessionsFilter filter;
        QString symbol, title;
    };
    // With no filter the tab picks the text. A chosen agent alone, with an empty query, is enough
    // to switch to the no-match text.
    const Case cases[] = {
        {SessionsTab::live, {}, "moon.zzz", "All quiet"},
        {SessionsTab::history, {}, "clock", "No history yet"},
        {SessionsTab::live, {" ", std::nullopt}, "magnifyingglass", "No chats match"},
        {SessionsTab::history, {"", Agent::cursor}, "magnifyingglass", "No chats match"},
    };
    for (const auto& c : cases) {
        const auto text = emptyStateFor(c.tab, c.filter);
        EXPECT_EQ(text.symbol, c.symbol);
        EXPECT_EQ(text.title, c.title);
    }
    EXPECT_EQ(emptyStateFor(SessionsTab::live, {}).detail,
              "Start a new chat in Claude Code, Codex, Cursor or Antigravity. It shows up here by itself.");
    EXPECT_EQ(emptyStateFor(SessionsTab::live, {"x", std::nullopt}).detail, "Try another word, or pick All.");
}

TEST(SessionsFilter, AgoTexts) {
    const Date now = 1'700'000'000;
    // Units round down: 3599 seconds are 59 full minutes, and nine and a half days read as 9d. A
    // time 30 seconds in the future still reads "now".
    const std::pair<double, QString> cases[] = {
        {0, "now"},        {45, "now"},       {-30, "now"},       {59, "now"},        {60, "1m ago"},
        {3599, "59m ago"}, {3600, "1h ago"},  {86399, "23h ago"}, {86400, "1d ago"}, {86400 * 9.5, "9d ago"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(agoLabel(now - seconds, now), text) << seconds;
    // A missing date gives no label at all, not "now".
    EXPECT_EQ(agoLabel(std::nullopt, now), std::nullopt);
}

// Fixes the zone, locale and current time for the grouping tests. The zone is static because the
// static helper reads it, and the current time is built through that helper.
class DayGroups : public ::testing::Test {
protected:
    // 2026-03-12 00:30 in New York (UTC−4 after the change to summer time).
    static Date local(int y, int m, int d, int h, int min) {
        return static_cast<Date>(QDateTime(QDate(y, m, d), QTime(h, min), zone).toSecsSinceEpoch());
    }
    // Joins each heading with its number of chats, as in "Today 2", so one comparison covers
    // order, headings and sizes.
    std::vector<QString> titles(const std::vector<ChatGroup>& groups) {
        std::vector<QString> out;
        for (const auto& g : groups) out.push_back(g.title + " " + QString::number(g.chats.size()));
        return out;
    }
    static inline const QTimeZone zone{"America/New_York"};
    const QLocale us{QLocale::English, QLocale::UnitedStates};
    const Date now = local(2026, 3, 12, 0, 30);
};

TEST_F(DayGroups, GroupByCalendarDateInTheZoneWithTheYearForAnotherYear) {
    std::vector<Session> history{
        chat(Agent::claude, S::finished, "a", "p", local(2026, 3, 12, 0, 10)),
        chat(Agent::claude, S::finished, "b", "p", local(2026, 3, 11, 23, 50)),
        chat(Agent::claude, S::finished, "c", "p", local(2026, 3, 11, 0, 5)),
        chat(Agent::claude, S::finished, "d", "p", local(2026, 3, 4, 12, 0)),
        chat(Agent::claude, S::finished, "e", "p", local(2025, 3, 4, 12, 0)),  // same day and month, a year back
        chat(Agent::claude, S::finished, "f", "p", local(2026, 3, 4, 8, 0)),
        chat(Agent::claude, S::finished, "g", "p", std::nullopt),  // no date: today, after the rest
    };
    // Calendar dates decide, not elapsed hours: "b" is only 40 minutes old and "c" over 24 hours,
    // yet both fall under Yesterday. "d" and "f" share a group although "e" stands between them in
    // the input.
    const auto groups = dayGroups(pointersTo(history), now, zone, us);
    EXPECT_EQ(titles(groups),
              (std::vector<QString>{"Today 2", "Yesterday 2", "Mar 4 2", "Mar 4, 2025 1"}));
    EXPECT_EQ(titlesOf(groups[0].chats), (std::vector<QString>{"a", "g"}));
    EXPECT_EQ(titlesOf(groups[2].chats), (std::vector<QString>{"d", "f"}));
}

TEST_F(DayGroups, TheLocaleOrdersDayAndMonthAndTheZoneDrawsTheDayBoundary) {
    std::vector<Session> history{chat(Agent::codex, S::ended, "x", "p", local(2026, 1, 20, 10, 0))};
    const auto french = dayGroups(pointersTo(history), now, zone, QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(french.front().title, "20 janv.");
    const auto german = dayGroups(pointersTo(history), now, zone, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.front().title, "20. Jan.");
    // 23:50 yesterday in New York is 20:50 today in Los Angeles, where now is 21:30.
    std::vector<Session> late{chat(Agent::codex, S::ended, "y", "p", local(2026, 3, 11, 23, 50))};
    // Both calls get the same chat and the same current time, so only the zone argument can move
    // the heading.
    EXPECT_EQ(dayGroups(pointersTo(late), now, zone, us).front().title, "Yesterday");
    EXPECT_EQ(dayGroups(pointersTo(late), now, QTimeZone("America/Los_Angeles"), us).front().title, "Today");
}

}  // namespace
}  // namespace quillaro::app
