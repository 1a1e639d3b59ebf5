/*
 * Checks the rules that decide what a chat's thread shows, by calling static ThreadRules functions
 * and comparing what they return, so no view is drawn. Sessions, events and rows come from the
 * chat fixture, and every input travels as an argument. The foot tests vary status, plan and quiet
 * time, the group test changes one view state between calls, and the question test first builds
 * real rows from a timeline because the rule looks at a row's neighbours.
 */
#include "app/chat/thread_rules.h"

#include <gtest/gtest.h>

#include "app/chat/chat_rows.h"
#include "app_support/qt_printing.h"
#include "chat_fixture.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;
using S = SessionStatus;
using P = ContinuePlan;

TEST(ThreadRules, FootBlocksFollowTheStatus) {
    struct Case {
        S status;
        P plan;
        bool saved;
        // Whether the session is given a command. The two needsPermission rows differ in this
        // alone, and without it no permission block shows.
        bool command;
        // Whether the thread has rows already; the two waitingReply rows show the empty state only
        // while this is false.
        bool rows;
        // empty, permission, working, ended
        std::array<bool, 4> shown;
    };
    // The saved flag can tip the ended block by itself: finished with needsSignIn shows it when
    // saved and nothing when not, and idle with openOnly does the same. With stillOpen an idle
    // chat shows it unsaved, while a chat in error shows nothing.
    const Case cases[] = {
        {S::working, P::replyNow, false, false, false, {false, false, true, false}},
        {S::needsPermission, P::replyNow, false, true, false, {false, true, false, false}},
        {S::needsPermission, P::replyNow, false, false, false, {false, false, false, false}},
        {S::waitingReply, P::replyNow, false, false, false, {true, false, false, false}},
        {S::waitingReply, P::replyNow, false, false, true, {false, false, false, false}},
        {S::ended, P::replyNow, false, false, true, {false, false, false, true}},
        {S::finished, P::replyNow, true, false, true, {false, false, false, false}},
        {S::finished, P::needsSignIn, false, false, true, {false, false, false, false}},
        {S::finished, P::needsSignIn, true, false, true, {false, false, false, true}},
        {S::idle, P::openOnly, false, false, true, {false, false, false, false}},
        {S::idle, P::openOnly, true, false, true, {false, false, false, true}},
        {S::idle, P::stillOpen, false, false, true, {false, false, false, true}},
        {S::error, P::stillOpen, true, false, true, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        Session s = chat(c.status);
        if (c.command) s.command = QString();  // an empty command still asks
        const auto f = ThreadRules::foot(s, c.plan, c.saved, true, c.rows);
        EXPECT_EQ((std::array<bool, 4>{f.emptyState, f.permission, f.working, f.ended}), c.shown)
            << int(c.status) << " plan " << int(c.plan) << " saved " << c.saved;
        EXPECT_TRUE(f.receipt);
    }
}

TEST(ThreadRules, AStalledChatWarnsAndOffersStopOnlyWhenItCan) {
    Session s = chat(S::working);
    // 179 seconds is the last quiet second that counts as working; 180 is the first that counts as
    // stalled. The stop offer needs canStop on top of that.
    s.quietSeconds = 179;
    EXPECT_FALSE(ThreadRules::foot(s, P::replyNow, false, false, true).stalled);
    s.quietSeconds = 180;
    auto f = ThreadRules::foot(s, P::replyNow, false, false, true);
    EXPECT_TRUE(f.stalled);
    EXPECT_FALSE(f.stallStop);
    s.canStop = true;
    EXPECT_TRUE(ThreadRules::foot(s, P::replyNow, false, false, true).stallStop);

    EXPECT_EQ(ThreadRules::stallText(180), "No activity for 3m · it may have stopped");
    // 7500 s is two hours (7200 s) and 300 s more, hence 2h 5m.
    EXPECT_EQ(ThreadRules::stallText(7500), "No activity for 2h 5m · it may have stopped");
    EXPECT_EQ(ThreadRules::workingText(Agent::codex), "Codex is working");
}

TEST(ThreadRules, ActivityGroupsOpenAndLimitTheirSteps) {
    const UUID id = idOf(1);
    ThreadViewState state;
    struct Case {
        size_t count;
        bool isLast;
        S status;
        ThreadRules::Group group;
    };
    // Captures the view state by reference, so the inserts further down change what later checks
    // see.
    auto check = [&](const Case& c) {
        const auto g = ThreadRules::group(id, c.count, c.isLast, c.status, state);
        EXPECT_EQ((std::tuple{g.open, g.shown, g.hidden}), (std::tuple{c.group.open, c.group.shown, c.group.hidden}))
            << c.count << " last " << c.isLast;
    };
    // A group nobody expanded lists 3 of its 5 steps and hides 2. It opens by itself only as the
    // last group of a working chat, and that does not raise the limit.
    check({5, false, S::working, {false, 3, 2}});
    check({5, true, S::working, {true, 3, 2}});
    check({5, true, S::finished, {false, 3, 2}});
    state.expanded.insert(id);
    // Expanding by hand raises the limit to 12, so 20 steps leave 8 hidden and 2 steps leave none.
    // Adding the id to showAll lifts the limit.
    check({20, false, S::finished, {true, 12, 8}});
    check({2, false, S::finished, {true, 2, 0}});
    state.showAll.insert(id);
    check({20, false, S::finished, {true, 20, 0}});
    EXPECT_EQ(ThreadRules::showEarlierText(1), "Show 1 earlier step");
    EXPECT_EQ(ThreadRules::showEarlierText(8), "Show 8 earlier steps");
}

TEST(ThreadRules, GroupIconsAndStepLines) {
    auto e = event(1, Kind::compaction, "x");
    // Five steps yield three symbols, and the comparison is by position, so their order is part of
    // the rule.
    EXPECT_EQ(ThreadRules::groupSymbols({tool(1), shell(2), edit(3), e, tool(5)}),
              (QStringList{"arrow.down.right.and.arrow.up.left", "pencil", "terminal"}));

    auto step = event(1, Kind::tool, "Read a.cpp (12 lines)", QStringLiteral("a.cpp"), "tool", "Read a.cpp");
    EXPECT_EQ(ThreadRules::stepHeadline(step), "Read a.cpp");
    EXPECT_EQ(ThreadRules::stepDetail(step), QString("a.cpp"));
    // A detail that equals the headline would show the same words twice, so it is dropped.
    step.detail = "Read a.cpp";
    EXPECT_EQ(ThreadRules::stepDetail(step), std::nullopt);
    // Without a title the headline falls back to the event's full text.
    step.title.clear();
    EXPECT_EQ(ThreadRules::stepHeadline(step), "Read a.cpp (12 lines)");
    auto command = event(2, Kind::shell, "make", QStringLiteral("make all"), "shell");
    EXPECT_EQ(ThreadRules::stepDetail(command), std::nullopt);
}

TEST(ThreadRules, LongMessagesCountGraphemes) {
    // The limit is inclusive: 700 is not long, 701 is.
    EXPECT_FALSE(ThreadRules::isLong(QString(700, u'a')));
    EXPECT_TRUE(ThreadRules::isLong(QString(701, u'a')));
    // 700 flags of two code points each are 700 graphemes.
    QString flags;
    // Each pass adds two flags of four UTF-16 units each, so the string ends at 2800 units; a rule
    // based on QString::size() would call it long.
    for (int i = 0; i < 350; ++i) flags += QString::fromUtf8("🇫🇷🇩🇪");
    EXPECT_FALSE(ThreadRules::isLong(flags));
}

TEST(ThreadRules, OnlyTheLatestUnansweredQuestionAnswersWhileTheReplyIsHeld) {
    auto ask = [](int n) {
        const QString title = "Claude Code is asking you a question";
        return event(n, Kind::tool, title, QStringLiteral("Which?\n• A\n• B"), "notice", title);
    };
    // The rows keep the timeline's order: question, reply, tool, question. Row 0 takes its answer
    // from the reply after it, and row 3 has none.
    const auto rows = ChatRows::build(timeline({ask(1), userSays(2, "A"), tool(3), ask(4)}));
    ASSERT_EQ(rows.size(), 4u);
    const auto first = ThreadRules::question(rows, 0, true);
    EXPECT_FALSE(first.latest);
    EXPECT_EQ(first.answered, QString("A"));
    EXPECT_FALSE(first.canAnswer);
    const auto last = ThreadRules::question(rows, 3, true);
    EXPECT_TRUE(last.latest);
    EXPECT_EQ(last.answered, std::nullopt);
    EXPECT_TRUE(last.canAnswer);
    EXPECT_FALSE(ThreadRules::question(rows, 3, false).canAnswer);
}

}  // namespace
}  // namespace quillaro::app
