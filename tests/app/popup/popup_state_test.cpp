/*
 * Takes the popup model through whole openings and checks the state each one leaves: ring, query,
 * draft, selection, accent and dismissals. A test fills the fixture's store, drafts or clipboard,
 * calls open(), acts on the model, then reads the model or what the fixture recorded. Order
 * matters, because the same model and drafts serve several openings within a test. A later change
 * to store.chats reaches the model through publish().
 */
#include <gtest/gtest.h>

#include <QFile>

#include <functional>

#include "app_support/qt_printing.h"
#include "popup_fixture.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

using PopupState = PopupFixture;

// Status alone is not enough: the ring must be open, and the chat must carry the command or
// message its status speaks of.
TEST_F(PopupState, PermissionAndReplyOnlyWithTheRingOpenAndTheirFieldsPresent) {
    open({permissionChat(Agent::claude, "ls"), chat(Agent::codex, S::working)});
    EXPECT_TRUE(model.expanded()) << "a chat that needs the user opens the ring";
    ASSERT_TRUE(model.permission());
    EXPECT_EQ(model.accent(), PopupAccent::permission);

    model.toggleDial();  // collapsed
    EXPECT_FALSE(model.permission());

    Session noCommand = chat(Agent::claude, S::needsPermission);
    Session noMessage = chat(Agent::codex, S::waitingReply);
    open({noCommand});
    EXPECT_FALSE(model.permission());
    open({noMessage});
    EXPECT_FALSE(model.replyRequest());
    open({replyChat(Agent::codex)});
    EXPECT_TRUE(model.replyRequest());
    EXPECT_EQ(model.accent(), PopupAccent::reply);
    open({permissionChat(Agent::claude, "git push --force origin main", QStringLiteral("Run git push"))});
    EXPECT_EQ(model.accent(), PopupAccent::risky);
    open({});
    EXPECT_FALSE(model.targetEntry());
    EXPECT_FALSE(model.expanded());
}

TEST_F(PopupState, OpeningRestoresTheDraftWithoutDeletedFiles) {
    const QString kept = file("kept.txt");
    const Session working = chat(Agent::claude, S::working);
    // Saved under the chat's own key with two files, one of them missing; restoring keeps the text
    // and the block and drops just that path.
    drafts.save(ChatChips::keyOf(working), Draft{"half a reply", QStringLiteral("pasted\nblock"), {kept, "/nowhere/gone.txt"}});
    open({working});
    EXPECT_EQ(model.query(), "half a reply");
    EXPECT_EQ(model.pasted(), QStringLiteral("pasted\nblock"));
    EXPECT_EQ(model.attachments(), QStringList{kept});
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(store.usageRefreshes, 1);
    EXPECT_EQ(store.signInRefreshes, 1);
    // An empty draft clears the chat's text, so the bar's draft alone decides the openings below.
    drafts.save(ChatChips::keyOf(working), Draft{});

    // The bar's text is a search: it opens the closed ring's search, with the bar's files.
    drafts.save(DraftStore::barKey, Draft{"half", std::nullopt, {kept}});
    open({working});
    EXPECT_FALSE(model.expanded());
    EXPECT_TRUE(model.searching());
    EXPECT_EQ(model.query(), "half");
    EXPECT_EQ(model.attachments(), QStringList{kept});

    // Only deleted files: nothing attached, but the draft still opens the ring.
    drafts.save(DraftStore::barKey, Draft{"", std::nullopt, {"/nowhere/gone.txt"}});
    open({chat(Agent::claude, S::working)});
    EXPECT_TRUE(model.attachments().isEmpty());
    EXPECT_TRUE(model.expanded());

    drafts.save(DraftStore::barKey, Draft{"  \n", std::nullopt, {}});
    open({chat(Agent::claude, S::working)});
    EXPECT_FALSE(model.expanded()) << "a blank draft is empty";
}

// A search lives in the opening that shows it. An opening on a chat that
// needs the user does not show the one left from before, and it is gone:
// closing the ring (Left) or the new-chat card shows an empty field, and
// what the user types then is a search of its own.
TEST_F(PopupState, ASearchOfAnEarlierOpeningDoesNotComeBackWhenTheRingCloses) {
    const struct {
        const char* how;
        std::function<void(PopupModel&)> closeRing;
    } ways[] = {
        {"Left", [](PopupModel& m) { m.handleMove(FieldMove::left); }},
        {"the new-chat card opened and closed",
         [](PopupModel& m) {
             m.toggleNewChat();
             m.toggleNewChat();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        open({chat(Agent::claude, S::working)});
        model.setQuery("zq");
        ASSERT_TRUE(model.searching());

        // The chat waiting for a reply opens the ring while the search of the last opening is
        // still left over.
        open({replyChat(Agent::codex), chat(Agent::claude, S::working)});
        ASSERT_TRUE(model.expanded());
        way.closeRing(model);
        ASSERT_FALSE(model.expanded());
        EXPECT_EQ(model.query(), "");
        EXPECT_FALSE(drafts.draft(DraftStore::barKey));
        model.setQuery("a");
        // The stored draft is the new letter alone, not "zqa".
        EXPECT_EQ(drafts.draft(DraftStore::barKey)->text, "a");
        // Clears the bar's draft, which the next way's opening would otherwise restore.
        model.setQuery("");
    }
}

TEST_F(PopupState, AReorderKeepsTheSelectedChatAndAnAddOrRemoveClamps) {
    auto a = chat(Agent::claude, S::working), b = chat(Agent::codex, S::working), c = chat(Agent::cursor, S::working);
    open({a, b, c});
    model.toggleDial();
    model.go(1);
    EXPECT_EQ(model.targetEntry()->target.id, b.id);

    // b moves from position 1 to 0, and the index follows its id.
    store.chats = {b, c, a};
    publish();
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_EQ(model.targetEntry()->target.id, b.id);

    // The order is now b, c, a, so position 2 is a. Once it leaves, two entries remain and the
    // index clamps from 2 to 1, which is c.
    model.go(2);
    store.chats = {b, c};  // the selected chat left
    publish();
    EXPECT_EQ(model.selectedIndex(), 1);
    store.chats.push_back(chat(Agent::antigravity, S::working));
    publish();
    EXPECT_EQ(model.selectedIndex(), 1) << "an added chat keeps the position";
}

TEST_F(PopupState, RemovingAChatLeavesTheSelectionOnTheEntryThatTakesItsPlace) {
    auto a = chat(Agent::claude, S::working), b = chat(Agent::codex, S::working), c = chat(Agent::cursor, S::working);
    open({a, b, c});
    model.toggleDial();
    model.go(2);
    // c was last, at 2, so the selection falls back to 1, where b is.
    model.removeChat(c);
    EXPECT_EQ(model.selectedIndex(), 1);
    EXPECT_EQ(model.targetEntry()->target.id, b.id);
    model.go(0);
    model.removeChat(a);
    EXPECT_EQ(model.targetEntry()->target.id, b.id);
    EXPECT_EQ(sounds.played.back(), named(SoundSynth::Name::Kind::tick));
}

TEST_F(PopupState, ChatActionsFollowStatusAndStoppability) {
    Session working = chat(Agent::claude, S::working);
    // Stop needs both the working status and canStop: the flag stays true through the status
    // changes below, yet stop disappears with the first.
    working.canStop = true;
    auto kinds = [&](const Session& s) {
        std::vector<ChatAction::Kind> out;
        for (const auto& action : model.chatActions(s)) out.push_back(action.kind);
        return out;
    };
    using K = ChatAction::Kind;
    EXPECT_EQ(kinds(working), (std::vector<K>{K::stop, K::end, K::remove}));
    working.status = S::waitingReply;
    EXPECT_EQ(kinds(working), (std::vector<K>{K::end, K::remove}));
    working.status = S::ended;
    EXPECT_EQ(kinds(working), (std::vector<K>{K::remove}));
    Session unstoppable = chat(Agent::codex, S::working);
    EXPECT_EQ(kinds(unstoppable), (std::vector<K>{K::end, K::remove}));
}

TEST_F(PopupState, FullMessageJoinsPastedTypedAndFiles) {
    open({chat(Agent::claude, S::working)});
    model.toggleDial();  // typed on the closed ring, it would be a search
    model.setQuery("   ");
    EXPECT_EQ(model.fullMessage(), "");
    model.setQuery("and this");
    // The copied text becomes the pasted block, apart from the query. The message puts the block
    // first, then a blank line, then the typed text.
    clipboard.copiedText = "line one\nline two";
    EXPECT_TRUE(model.pasteKey());
    EXPECT_EQ(model.fullMessage(), "line one\nline two\n\nand this");

    model.removePasted();
    model.setQuery("");
    const QString path = file("a.txt");
    // With neither a block nor typed text, a stock request opens the message before the list of
    // paths.
    model.attach({path});
    EXPECT_EQ(model.fullMessage(), "Please look at these files.\n\nAttached files (open them with your tools):\n- " + path);
}

TEST_F(PopupState, TheBarWrapsLongOrMultiLineTextAndErrorsCountAsNeedingYou) {
    open({chat(Agent::claude, S::error)});
    EXPECT_TRUE(model.needsYou());
    EXPECT_FALSE(model.expanded()) << "an error alone does not open the ring";
    // 34 characters still fit on the bar's one line; the é added below is the 35th and wraps.
    model.setQuery(QString(34, QLatin1Char('a')));
    EXPECT_FALSE(model.wrapsInBar());
    model.setQuery(QString(34, QLatin1Char('a')) + QStringLiteral("\u00e9"));
    EXPECT_TRUE(model.wrapsInBar());
    // Grapheme clusters: 34 flags are 34 characters.
    QString flags;
    // Each flag is two code points of two UTF-16 units, so the string holds 136 units. Counting
    // units instead of clusters would wrap it.
    for (int i = 0; i < 34; ++i) flags += QStringLiteral("\U0001F1E9\U0001F1EA");
    model.setQuery(flags);
    EXPECT_FALSE(model.wrapsInBar());
    // Only 11 characters, so length is no reason to wrap; the line break is.
    model.setQuery("short\nlines");
    EXPECT_TRUE(model.wrapsInBar());
}

TEST_F(PopupState, TappingTheEmptyCanvasClosesUnlessInTheRingOrPinned) {
    open({chat(Agent::claude, S::working)});
    model.toggleDial();
    model.tapCanvas({600, 100});
    EXPECT_TRUE(controller.dismissals.empty());
    model.tapCanvas({100, 100});
    EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
    controller.isPinned = true;
    // The same point closed the popup a moment ago; pinned, it adds no second dismissal.
    model.tapCanvas({100, 100});
    EXPECT_EQ(controller.dismissals.size(), 1u);
}

}  // namespace
}  // namespace quillaro::app
