// What the popup's keys answer while the chats change under the user: the
// text stays with the chat it was typed for, a request answers only to keys
// pressed after it was seen, and an answer moves on to the next chat that
// needs the user. Keys through the model's key path, time by hand.
#include <gtest/gtest.h>

#include "app_support/qt_printing.h"
#include "popup_fixture.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

class RequestWhileTyping : public PopupFixture {
protected:
    // Letters as the field gets them: each key through the key map, then the field's text.
    void type(const QString& text) {
        for (const QChar c : text) {
            const PopupKey letter{Qt::Key(c.toUpper().unicode()), Qt::NoModifier, false, QString(c), {}};
            if (!model.keyPressed(letter)) model.setQuery(model.query() + c);
        }
    }
    // A key the key map leaves to the field: Return submits, an arrow moves.
    void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        if (model.keyPressed(key(k, mods))) return;
        if (k == Qt::Key_Return) model.submit();
        if (k == Qt::Key_Down) model.handleMove(FieldMove::down);
    }
    // A chat of the store now asks, or a new one comes.
    void arrives(const Session& chat) {
        std::erase_if(store.chats, [&](const Session& s) { return s.id == chat.id; });
        store.chats.insert(store.chats.begin(), chat);
        publish();
    }
    UUID shownChat() { return model.targetEntry()->target.id; }
};

// However the ring changes as a request comes, the text typed for a chat
// stays on that chat and goes to it; the request's keys are letters.
TEST_F(RequestWhileTyping, TheTextKeepsItsChatWhateverTheRequestDoesToTheRing) {
    struct Case {
        const char* name;
        std::vector<Session> others;  // besides the chat typed for
        Agent asking;
    } cases[] = {
        {"another agent's chat comes first", {}, Agent::codex},
        {"six chats: the ring turns to agents", {chat(Agent::claude, S::working), chat(Agent::codex, S::working),
                                                chat(Agent::claude, S::idle), chat(Agent::codex, S::idle)},
         Agent::claude},
        {"the agent entry would turn to its chat that asks", {chat(Agent::claude, S::working), chat(Agent::codex, S::working),
                                                              chat(Agent::claude, S::idle), chat(Agent::codex, S::idle),
                                                              chat(Agent::cursor, S::idle)},
         Agent::claude},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.replies.clear();
        controller.decisions.clear();
        Session waiting = replyChat(Agent::claude);
        std::vector<Session> all{waiting};
        all.insert(all.end(), c.others.begin(), c.others.end());
        open(all);
        ASSERT_EQ(shownChat(), waiting.id);
        type("my reply ");
        const Session asking = permissionChat(c.asking, "ls -la");
        arrives(asking);
        EXPECT_EQ(shownChat(), waiting.id);
        EXPECT_EQ(model.query(), "my reply ");
        clock.advance(1);  // seen by now, had it shown
        type("done");
        press(Qt::Key_Return);
        EXPECT_TRUE(controller.decisions.empty());
        ASSERT_EQ(controller.replies.size(), 1u);
        EXPECT_EQ(controller.replies[0], (std::pair<UUID, QString>{waiting.id, "my reply done"}));
    }
}

// A request that comes or moves into the bar takes no answer until it has
// shown a while; a key before that is held back, says on the bar what to
// press, and does not put the next key off.
TEST_F(RequestWhileTyping, ARequestAnswersOnlyKeysPressedAfterItWasSeen) {
    Session first = permissionChat(Agent::claude, "npm test");
    open({chat(Agent::codex, S::working)});
    press(Qt::Key_Down);  // the ring opens, nothing typed
    arrives(first);       // the first of the ring, at once in the bar
    ASSERT_TRUE(model.permission());
    EXPECT_EQ(model.heldKeyNote(), "");
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(model.heldKeyNote(), " · just came: press Ctrl+D again to deny");
    press(Qt::Key_Return);
    EXPECT_EQ(model.heldKeyNote(), " · just came: press ⏎ again to allow");
    clock.advance(RequestSight::kLook - 0.1);
    press(Qt::Key_Return);
    EXPECT_TRUE(controller.decisions.empty());
    clock.advance(0.1);
    press(Qt::Key_Control);  // a modifier alone is no key
    press(Qt::Key_Return);
    ASSERT_EQ(controller.decisions.size(), 1u);
    EXPECT_EQ(controller.decisions[0], (std::pair<UUID, bool>{first.id, true}));

    // Moved into the bar by the user's own arrow: D is a letter until seen.
    Session a = permissionChat(Agent::claude, "npm run lint"), b = permissionChat(Agent::codex, "cargo test");
    open({a, b});
    press(Qt::Key_Down);
    ASSERT_EQ(model.permission()->id, b.id);
    type("d");
    EXPECT_EQ(controller.decisions.size(), 1u);
    EXPECT_EQ(model.query(), "d");
    EXPECT_TRUE(model.typingOverRequest());

    // Seen once, it stays seen: the first press arms, D right after denies.
    Session risky = permissionChat(Agent::claude, "rm -rf build");
    open({risky});
    press(Qt::Key_Return);
    EXPECT_TRUE(model.armed());
    press(Qt::Key_D);
    EXPECT_EQ(controller.decisions.back(), (std::pair<UUID, bool>{risky.id, false}));

    // A quick reply is an answer too.
    store.replies = {"Yes"};
    Session waiting = replyChat(Agent::codex);
    open({chat(Agent::claude, S::working)});
    press(Qt::Key_Down);
    arrives(waiting);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(controller.replies.size(), 0u);
    EXPECT_EQ(model.heldKeyNote(), " · just came: press Ctrl+1 again to send “Yes”");
    clock.advance(RequestSight::kLook);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(controller.replies.size(), 1u);
}

// The request the popup opens on, waiting since before the shortcut (the
// glow and the chip showed it), is answered by the first Return as soon as
// its row shows, one pressed before too; one that came as the shortcut was
// pressed waits for its look, and a key after the early Return drops it.
TEST_F(RequestWhileTyping, TheRequestThePopupOpensOnTakesTheFirstReturnOnceItsRowShows) {
    struct Case {
        const char* name;
        std::optional<double> waited;  // how long before the opening it came; none: not known
        bool beforeTheRow;             // Return pressed before the row shows
        std::optional<Qt::Key> then;   // a key pressed after it, before the row shows
        bool answered;
    } cases[] = {
        {"Return before its row shows", 1.0, true, {}, true},
        {"Return as its row shows", RequestSight::kLook, false, {}, true},
        {"Return before its row shows, then an arrow", 1.0, true, Qt::Key_Up, false},
        {"a request that came as the shortcut was pressed", 0.2, true, {}, false},
        {"a request that came as the shortcut was pressed, Return once it shows", 0.2, false, {}, false},
        {"a request of unknown age", std::nullopt, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.decisions.clear();
        Session asking = permissionChat(Agent::claude, "ls -la /tmp");
        asking.requestID = UUID::random();
        if (c.waited) asking.requestedAt = clock.now() - *c.waited;
        store.chats = {asking};
        model.resetForOpen();
        if (c.beforeTheRow) press(Qt::Key_Return);
        if (c.then) press(*c.then);
        EXPECT_TRUE(controller.decisions.empty());
        model.setBarShown(true);
        if (!c.beforeTheRow) press(Qt::Key_Return);
        EXPECT_EQ(controller.decisions.size(), c.answered ? 1u : 0u);
        // Not taken at once, it is answered once it has shown its look.
        if (c.answered) continue;
        controller.decisions.clear();
        clock.advance(RequestSight::kLook);
        press(Qt::Key_Return);
        EXPECT_EQ(controller.decisions.size(), 1u);
    }
}

// A paste over a request is the user's text, as a letter is: Return after
// it answers nothing, even on a request long seen, and even before the
// clipboard's owner has answered.
TEST_F(RequestWhileTyping, APasteOverARequestIsTextReturnDoesNotAnswer) {
    Session asking = permissionChat(Agent::claude, "ls -la /tmp");
    open({asking});
    clipboard.holding = true;
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_V))) << "the paste is read for the field";
    press(Qt::Key_Return);
    EXPECT_TRUE(controller.decisions.empty()) << "the paste is on its way";
    clipboard.copiedText = QStringLiteral("see the log");
    clipboard.answer();
    EXPECT_TRUE(model.typedSinceRequest());
    model.setQuery("see the log");  // what the field took of the paste
    press(Qt::Key_Return);
    EXPECT_TRUE(controller.decisions.empty());
    EXPECT_TRUE(model.typingOverRequest());
}

// The chat typed to asks: its request shows under the text, which stays.
TEST_F(RequestWhileTyping, ARequestOfTheChatTypedToWaitsUnderTheText) {
    Session typedTo = chat(Agent::claude, S::working);
    open({typedTo});
    press(Qt::Key_Down);
    type("also check ");
    Session asking = typedTo;
    asking.status = S::needsPermission;
    asking.command = QStringLiteral("ls -la");
    arrives(asking);
    EXPECT_TRUE(model.typingOverRequest());
    EXPECT_EQ(model.query(), "also check ");
    clock.advance(1);
    type("docs");
    press(Qt::Key_Return);
    EXPECT_TRUE(controller.decisions.empty());
    EXPECT_TRUE(controller.replies.empty());
    EXPECT_EQ(model.query(), "also check docs");
    // Cleared, the row comes back, already seen.
    model.setQuery({});
    EXPECT_FALSE(model.typingOverRequest());
    press(Qt::Key_Return);
    EXPECT_EQ(controller.decisions, (std::vector<std::pair<UUID, bool>>{{asking.id, true}}));
}

// A typed reply answers its chat; 0.3 s later the popup shows the next chat
// that waits, an agent entry turning to it, and closes when none is left.
TEST_F(RequestWhileTyping, AReplyGoesOnToTheNextChatThatWaits) {
    std::vector<Session> busy{chat(Agent::codex, S::working), chat(Agent::codex, S::idle), chat(Agent::cursor, S::idle),
                              chat(Agent::claude, S::idle)};
    for (const bool agents : {false, true}) {
        SCOPED_TRACE(agents ? "one entry per agent" : "one entry per chat");
        controller.replies.clear();
        controller.dismissals.clear();
        Session a = replyChat(Agent::claude), b = replyChat(Agent::claude);
        std::vector<Session> all{a, b};
        if (agents) all.insert(all.end(), busy.begin(), busy.end());
        open(all);
        type("first");
        press(Qt::Key_Return);
        ASSERT_EQ(controller.replies.back().first, a.id);
        // The store has not yet said that the answered chat stopped waiting.
        scheduler.advance(PopupModel::kFollowUpAfter);
        EXPECT_EQ(shownChat(), b.id);
        EXPECT_EQ(model.entries()[size_t(model.selectedIndex())].isAgent, agents);
        type("second");
        press(Qt::Key_Return);
        EXPECT_EQ(controller.replies.back(), (std::pair<UUID, QString>{b.id, "second"}));
        for (Session* answered : {&a, &b}) {
            std::erase_if(store.chats, [&](const Session& s) { return s.id == answered->id; });
            answered->status = S::working;
            store.chats.push_back(*answered);
        }
        publish();
        scheduler.advance(PopupModel::kFollowUpAfter);
        EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
    }
}

// Two sub-agents of one chat ask for the same command: after the first is
// allowed the popup stays on the chat, whose second request takes its own
// look before a key answers it; a chat that asks nothing more is left.
TEST_F(RequestWhileTyping, AChatThatAsksAgainKeepsThePopupAndItsNextRequestIsSeenOnItsOwn) {
    Session asking = permissionChat(Agent::claude, "npm test");
    asking.requestID = UUID::random();
    open({asking});
    clock.advance(RequestSight::kLook);
    press(Qt::Key_Return);
    ASSERT_EQ(controller.decisions.size(), 1u);
    Session again = asking;
    again.requestID = UUID::random();
    arrives(again);
    scheduler.advance(PopupModel::kFollowUpAfter);
    EXPECT_TRUE(controller.dismissals.empty());
    ASSERT_TRUE(model.permission());
    EXPECT_EQ(model.permission()->requestID, again.requestID);
    press(Qt::Key_Return);
    EXPECT_EQ(controller.decisions.size(), 1u) << "the second request answered unseen";
    clock.advance(RequestSight::kLook);
    press(Qt::Key_Return);
    EXPECT_EQ(controller.decisions, (std::vector<std::pair<UUID, bool>>(2, {asking.id, true})));

    // The store still shows the request answered at the follow-up: it is not asked again.
    controller.decisions.clear();
    Session once = permissionChat(Agent::codex, "cargo test");
    once.requestID = UUID::random();
    open({once});
    clock.advance(RequestSight::kLook);
    press(Qt::Key_Return);
    scheduler.advance(PopupModel::kFollowUpAfter);
    EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
}

// A message begun before the follow-up keeps its chat and the popup.
TEST_F(RequestWhileTyping, AMessageBegunMeanwhileKeepsItsChat) {
    Session a = replyChat(Agent::claude), b = replyChat(Agent::codex);
    open({a, b});
    type("first");
    press(Qt::Key_Return);
    type("and");
    scheduler.advance(PopupModel::kFollowUpAfter);
    EXPECT_EQ(shownChat(), a.id);
    EXPECT_TRUE(controller.dismissals.empty());
}

}  // namespace
}  // namespace quillaro::app
