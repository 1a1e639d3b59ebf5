/*
 * These tests run hand-made timelines through ChatRows::build, plainText and summary and compare
 * the results with plain strings. The two describe functions flatten the typed rows into one line
 * per row, so a whole chat can be compared as a string list and a failed check prints readable
 * text. Cases list entries oldest first, in the order of the expected rows. Separate tests hold
 * the rules for row ids, which the thread view relies on to find and keep its widgets.
 */
#include "app/chat/chat_rows.h"

#include <gtest/gtest.h>

#include <set>

#include "app_support/qt_printing.h"
#include "chat_fixture.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

// One short line per row: "user:text", "agent:text", "activity:3", "note:symbol:tone:text", "question:text|A|B".
QString describe(const ChatRow& row) {
    // The kinds are tried one after another. What is left must be a question, because the last
    // cast is dereferenced without a check, so a new kind of row needs its own branch above it.
    if (const auto* u = row.as<ChatRow::User>()) return "user:" + u->text;
    if (const auto* a = row.as<ChatRow::Agent>()) return "agent:" + a->text;
    if (const auto* g = row.as<ChatRow::Activity>()) return QStringLiteral("activity:%1").arg(g->events.size());
    // The tone is printed as its enum number, so reordering that enum changes the expected strings
    // below. The finished message, for example, gives "note:checkmark.circle:2:Finished".
    if (const auto* n = row.as<ChatRow::Note>())
        return QStringLiteral("note:%1:%2:%3").arg(n->symbol).arg(int(n->tone)).arg(n->text);
    const auto& q = *row.as<ChatRow::Question>();
    QString out = "question:" + QString::fromStdString(q.question.text);
    for (const auto& option : q.question.options) out += "|" + QString::fromStdString(option);
    return out;
}

QStringList describe(const std::vector<ChatRow>& rows) {
    QStringList out;
    for (const ChatRow& row : rows) out << describe(row);
    return out;
}

// The kind is tool, and it is the "notice" string that sets this apart from a step. The title
// serves as both text and title.
TimelineEvent notice(int n, const QString& title, std::optional<QString> detail = std::nullopt) {
    return event(n, Kind::tool, title, std::move(detail), QStringLiteral("notice"), title);
}
// Also used between two steps, where the entry must neither make a row nor split their group.
TimelineEvent waiting(int n) {
    return event(n, Kind::message, QStringLiteral("Waiting"), std::nullopt, QStringLiteral("message"),
                 QStringLiteral("Waiting for your reply"));
}
TimelineEvent permission(int n, const QString& text) { return event(n, Kind::permission, text); }

TEST(ChatRows, BuildsRowsFromEveryKindOfEntry) {
    struct Case {
        const char* name;
        std::vector<TimelineEvent> timeline;
        QStringList rows;
    };
    // Several cases turn on what counts as the same text. In the reply case "go" and " go " are
    // neighbours and equal once trimmed, so they make one row; after the tool step the third "go"
    // makes a row again. Agent texts are stricter: a repeat is dropped even with a step or a user
    // row in between.
    const Case cases[] = {
        {"empty", {}, {}},
        {"steps split by waiting stay one group",
         timeline({tool(1), waiting(2), shell(3), agentSays(4, "Done")}),
         {"activity:2", "agent:Done"}},
        {"a repeated agent text closes the group and adds nothing",
         timeline({agentSays(1, "Same"), tool(2), agentSays(3, "Same")}),
         {"agent:Same", "activity:1"}},
        {"the remembered text survives a user row",
         timeline({agentSays(1, "Same"), userSays(2, "ok"), agentSays(3, "Same")}),
         {"agent:Same", "user:ok"}},
        {"a message without detail is a green note",
         timeline({event(1, Kind::message, "Finished", QString(), "message")}),
         {"note:checkmark.circle:2:Finished"}},
        {"reply prefix and trimming",
         timeline({userSays(1, "  \nYou: word \n"), userSays(2, "You:   two"), userSays(3, "You: ")}),
         {"user:word", "user:  two", "user:You:"}},
        {"a reply's detail wins over its text",
         timeline({event(1, Kind::reply, "You: short", QStringLiteral("You: the whole reply"), "reply")}),
         {"user:the whole reply"}},
        {"same reply twice in a row is one row; with a row between, two",
         timeline({userSays(1, "go"), userSays(2, " go "), tool(3), userSays(4, "go")}),
         {"user:go", "activity:1", "user:go"}},
        {"an empty reply makes no row", timeline({userSays(1, "   ")}), {}},
        {"permissions by their words",
         timeline({permission(1, "YOU ALLOWED make"), permission(2, "You denied rm"),
                   permission(3, "Claude Code wants to run ls")}),
         {"note:checkmark.shield:2:YOU ALLOWED make", "note:xmark.shield:3:You denied rm",
          "note:hand.raised:1:Claude Code wants to run ls"}},
        {"questions with and without a parsable detail",
         timeline({notice(1, "Codex is asking you a question", QStringLiteral("Pick one\n• Red\n• Blue")),
                   notice(2, "Claude Code is asking for your permission"),
                   notice(3, "Cursor is waiting for your OK", QStringLiteral("• Only options"))}),
         {"question:Pick one|Red|Blue", "question:Claude Code is asking for your permission",
          "question:Cursor is waiting for your OK"}},
        {"other notices, session events, compaction, errors",
         timeline({notice(1, "Codex connected"), event(2, Kind::tool, "Chat started", {}, "session"),
                   event(3, Kind::compaction, "Context compacted"), event(4, Kind::error, "Hook failed")}),
         {"note:info.circle:0:Codex connected", "note:circle.dotted:0:Chat started",
          "note:arrow.down.right.and.arrow.up.left:0:Context compacted",
          "note:exclamationmark.triangle:3:Hook failed"}},
        {"read steps join the group",
         timeline({tool(1), event(2, Kind::tool, "Read a", {}, "read"), edit(3)}),
         {"activity:3"}},
    };
    // The case name is added to the failure text, since the loop runs them all from one line.
    for (const Case& c : cases) EXPECT_EQ(describe(ChatRows::build(c.timeline)), c.rows) << c.name;
}

TEST(ChatRows, RowsTakeTheirEntriesIdsAndAGroupItsOldestStep) {
    // A group closed by a row that adds nothing, then another group: each
    // group still has an id of its own.
    const auto rows = ChatRows::build(
        timeline({agentSays(1, "Same"), tool(2), tool(3), agentSays(4, "Same"), tool(5), userSays(6, " "), tool(7)}));
    // The repeated "Same" ends the group of steps 2 and 3, and the blank reply 6 ends the group of
    // step 5, though neither makes a row. That leaves groups starting at 2, 5 and 7.
    ASSERT_EQ(describe(rows), (QStringList{"agent:Same", "activity:2", "activity:1", "activity:1"}));
    EXPECT_EQ(rows[0].id, idOf(1));
    EXPECT_EQ(rows[1].id, idOf(2));
    EXPECT_EQ(rows[2].id, idOf(5));
    EXPECT_EQ(rows[3].id, idOf(7));
    // The group's steps keep their order, oldest first.
    EXPECT_EQ(rows[1].as<ChatRow::Activity>()->events.front().id, idOf(2));
}

TEST(ChatRows, IdsOfALongThreadAreUniqueAndStable) {
    const auto events = longTimeline(200);
    const auto rows = ChatRows::build(events);
    // Guards the loops below against passing on a handful of rows.
    ASSERT_GT(rows.size(), 60u);
    std::set<UUID> ids;
    // The insert reports false for an id already in the set, and the message then names the row
    // that repeats it.
    for (const ChatRow& row : rows) EXPECT_TRUE(ids.insert(row.id).second) << describe(row).toStdString();

    // New entries leave the ids of the rows before them alone.
    auto grown = longTimeline(230);
    const auto more = ChatRows::build(grown);
    // The last row is left out of the comparison, so the test promises nothing about it.
    for (size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_EQ(more[i].id, rows[i].id) << i;
}

TEST(ChatRows, PlainTextKeepsMessagesOnly) {
    // No timeline is set yet, so the first check covers the empty chat.
    Session session = chat(SessionStatus::finished);
    session.agent = Agent::codex;
    EXPECT_EQ(ChatRows::plainText(session), "");


    // The file block is cut from a message that has words of its own, so entry 5 keeps just "See".
    // A message of files alone becomes a count instead: three paths give "(3 files)", one gives
    // "(1 file)". The tool step and the error leave nothing behind.
    session.timeline = timeline({userSays(1, "Fix it"), tool(2), agentSays(3, "Fixed."),
                                 userSays(4, "\nAttached files (open them with your tools):\n- /a\n- /b\n- /c"),
                                 userSays(5, "See\n\nAttached files (open them with your tools):\n- /tmp/x.png"),
                                 event(6, Kind::error, "Hook failed")});
    EXPECT_EQ(ChatRows::plainText(session),
              "You: Fix it\n\nCodex: Fixed.\n\nYou: (3 files)\n\nYou: See");
    session.timeline = timeline({userSays(1, "\nAttached files (open them with your tools):\n- /tmp/a.png")});
    EXPECT_EQ(ChatRows::plainText(session), "You: (1 file)");

}

TEST(ChatRows, Summary) {
    // Commands come first, then edits, then the remainder, and the first part takes the capital
    // letter. The six steps of the second case split into 2 + 1 + 3. With no command or edit to be
    // "other" than, four tools read plainly as "4 steps".
    const std::pair<std::vector<TimelineEvent>, QString> cases[] = {
        {{}, ""},
        {{shell(1), shell(2), edit(3), tool(4), tool(5), tool(6)}, "Ran 2 commands · edited 1 file · 3 other steps"},
        {{edit(1), tool(2)}, "Edited 1 file · 1 other step"},
        {{tool(1), tool(2), tool(3), tool(4)}, "4 steps"},
        {{shell(1)}, "Ran 1 command"},
        {{shell(1), tool(2)}, "Ran 1 command · 1 other step"},
        {{edit(1), edit(2)}, "Edited 2 files"},
    };
    for (const auto& [events, text] : cases) EXPECT_EQ(ChatRows::summary(events), text);
}

}  // namespace
}  // namespace quillaro::app
