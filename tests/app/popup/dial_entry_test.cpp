/*
 * Follows a list of sessions on its way to the ring: Ring::ordered sorts it by urgency,
 * Ring::entries turns it into chat or agent entries for a query, and Ring::selectedIndex maps a
 * position to one of them. The query carries the search text, whether the ring is open, the agent
 * it is narrowed to and the chat to prefer. Search text counts while the ring is closed, whereas
 * the narrowing and the switch to agent entries are checked with it open.
 */
#include "app/popup/dial_entry.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"
#include "popup_chats.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

// The arguments start with the flag so that most calls can stop there, but the braces follow the
// field order of RingQuery and have to change with it.
RingQuery rq(bool expanded, QString query = {}, std::optional<Agent> scope = {}, std::optional<UUID> prefer = {}) {
    return {std::move(query), expanded, scope, prefer};
}

// Keeps the order of the entries, so comparing two results checks the order too.
std::vector<QString> ids(const std::vector<DialEntry>& entries) {
    std::vector<QString> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

TEST(Ring, OrdersChatsThatNeedTheUserFirstThenWorkingThenTheRest) {
    const auto a = chat(Agent::claude, S::finished), b = chat(Agent::codex, S::working),
               c = chat(Agent::cursor, S::waitingReply), d = chat(Agent::claude, S::error),
               e = chat(Agent::codex, S::needsPermission);
    const auto ordered = Ring::ordered({a, b, c, d, e});
    EXPECT_EQ(ids(Ring::entries(ordered, rq(true))).size(), 5u);
    std::vector<UUID> got;
    for (const auto& s : ordered) got.push_back(s.id);
    // Within a group the order of the list is kept: c before e, and a before d. An error therefore
    // does not move ahead of a finished chat here.
    EXPECT_EQ(got, (std::vector<UUID>{c.id, e.id, b.id, a.id, d.id}));
}

TEST(Ring, AllLevelListsChatsBelowSixAndAgentsFromSix) {
    std::vector<Session> chats{chat(Agent::codex, S::working), chat(Agent::claude, S::working),
                               chat(Agent::codex, S::finished), chat(Agent::claude, S::idle),
                               chat(Agent::cursor, S::ended)};
    auto entries = Ring::entries(chats, rq(true));
    // Stops the test before the indexing below if the list came out short.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[0].isAgent);
    EXPECT_EQ(entries[0].id, idOf(chats[0]));

    // The sixth chat tips the list over to one entry for each agent.
    chats.push_back(chat(Agent::claude, S::finished));
    entries = Ring::entries(chats, rq(true));
    // The agents stand in the order in which their first chats appear: codex at 0, claude at 1,
    // cursor at 4. Claude's count of 3 takes in the chat just added.
    EXPECT_EQ(ids(entries), (std::vector<QString>{"agent-Codex", "agent-Claude Code", "agent-Cursor"}));
    EXPECT_EQ(entries[1].count, 3);
}

TEST(Ring, AgentEntryCountsAndPicksItsTarget) {
    std::vector<Session> six;
    for (int i = 0; i < 6; ++i) six.push_back(chat(Agent::claude, i < 2 ? S::finished : S::working));
    // Replaces two of the working chats, so index 3 and 4 are the two that need the user and 3 is
    // the target.
    six[3] = permissionChat(Agent::claude, "ls");
    six[4] = replyChat(Agent::claude);
    auto entry = Ring::entries(six, rq(true)).at(0);
    EXPECT_EQ(entry.count, 6);
    EXPECT_EQ(entry.needing, 2);
    EXPECT_EQ(entry.target.id, six[3].id) << "the first that needs the user";
    EXPECT_EQ(entry.mood, MascotMood::permission);

    // The chat just replied to wins while it is preferred.
    entry = Ring::entries(six, rq(true, {}, {}, six[0].id)).at(0);
    // The preferred chat is a finished one, and still it beats the two that need the user.
    EXPECT_EQ(entry.target.id, six[0].id);

    // Finished chats and one error: the error.
    std::vector<Session> past{chat(Agent::codex, S::finished), chat(Agent::codex, S::error)};
    // Calls agentEntry directly, because two chats are too few for Ring::entries to group them by
    // agent. The error wins although it is listed second.
    EXPECT_EQ(DialEntry::agentEntry(Agent::codex, past, std::nullopt).target.id, past[1].id);
    past.pop_back();
    EXPECT_EQ(DialEntry::agentEntry(Agent::codex, past, std::nullopt).target.id, past[0].id);
}

TEST(Ring, SearchMatchesTitleProjectAgentAndStatusUpToTwelve) {
    std::vector<Session> chats{chat(Agent::claude, S::working, "Fix login"), chat(Agent::codex, S::working, "Refactor"),
                               permissionChat(Agent::cursor, "rm"), chat(Agent::codex, S::idle, "x", "WebShop")};
    // Spaces around the query and its case don't matter, and a hit may lie inside a word: "ogi"
    // finds "Fix login" and "shop" finds "WebShop".
    struct Case {
        QString query;
        size_t hits;
    } cases[] = {{"claude", 1}, {"  NEEDS\t", 1}, {"ogi", 1}, {"shop", 1}, {"codex", 2}, {"zzz", 0}};
    for (const Case& c : cases) EXPECT_EQ(Ring::entries(chats, rq(false, c.query)).size(), c.hits) << c.query.toStdString();

    // As if each text were lower-cased and searched: a sign that lower-cases
    // to a letter matches it, a letter that only folds to one does not.
    const std::vector<Session> written{chat(Agent::claude, S::working, QString::fromUtf8("\u212Aelvin units")),
                                       chat(Agent::claude, S::working, QString::fromUtf8("תיקון באג בכניסה")),
                                       chat(Agent::claude, S::working, QString::fromUtf8("Menu: CAFÉ")),
                                       chat(Agent::claude, S::working, "Fix the tests")};
    // The Kelvin sign lower-cases to "k", so "KELVIN" finds it. The long s, U+017F, is already
    // lower case and stays itself, so it doesn't find the "s" in "tests". Accents count: "cafe"
    // misses "CAFÉ".
    const Case writtenCases[] = {{"KELVIN", 1}, {QString::fromUtf8("באג"), 1}, {QString::fromUtf8("café"), 1},
                                 {"cafe", 0},   {QString::fromUtf8("\u017F"), 0}, {"TESTS", 1}};
    for (const Case& c : writtenCases)
        EXPECT_EQ(Ring::entries(written, rq(false, c.query)).size(), c.hits) << c.query.toStdString();

    std::vector<Session> many;
    // Thirteen chats that all match, one more than the limit, so the last is left out.
    for (int i = 0; i < 13; ++i) many.push_back(chat(Agent::claude, S::working));
    const auto found = Ring::entries(many, rq(false, "claude"));
    ASSERT_EQ(found.size(), 12u);
    EXPECT_EQ(found.front().target.id, many.front().id) << "the first twelve, in order";
    EXPECT_EQ(found.back().target.id, many[11].id) << "the first twelve, in order";
    // The limit of twelve holds for an agent's own level as well, not just for a search.
    EXPECT_EQ(Ring::entries(many, rq(true, {}, Agent::claude)).size(), 12u);

    // Only spaces is no search; with the ring open text is never a search.
    EXPECT_FALSE(Ring::searching("  \t "));
    EXPECT_EQ(Ring::entries(chats, rq(false, "   ")).size(), 4u);
    // The same "zzz" found nothing above with the ring closed; open, it is ignored and the four
    // chats are listed.
    EXPECT_EQ(Ring::entries(chats, rq(true, "zzz")).size(), 4u);
}

TEST(Ring, AScopeWithoutChatsFallsBackToTheAllLevel) {
    std::vector<Session> chats{chat(Agent::claude, S::working), chat(Agent::codex, S::working)};
    EXPECT_EQ(Ring::entries(chats, rq(true, {}, Agent::codex)).size(), 1u);
    // An agent without chats is no scope at all, which is why the query below lists both chats
    // instead of an empty ring.
    EXPECT_EQ(Ring::scopedAgent(Agent::cursor, chats), std::nullopt);
    EXPECT_EQ(Ring::entries(chats, rq(true, {}, Agent::cursor)).size(), 2u);
}

TEST(Ring, SelectedIndexRoundsHalvesAwayAndClamps) {
    struct Case {
        double pos;
        size_t count;
        int index;
    } cases[] = {{2.5, 5, 3}, {-0.4, 5, 0}, {7, 3, 2}, {3, 0, 0}, {-0.5, 4, 0}, {1.49, 4, 1}};
    for (const Case& c : cases) EXPECT_EQ(Ring::selectedIndex(c.pos, c.count), c.index) << c.pos;
}

}  // namespace
}  // namespace quillaro::app
