/*
 * Drives the popup model with key presses, field moves and submits, then checks the model's state
 * and what the fixture's fakes recorded. The store feeds chats and connections in, the controller
 * and sounds keep lists of effects, and the runner and scheduler hold back work until a test
 * releases it. A true result from keyPressed or handleMove means the popup took the key, while
 * false leaves it for the text field or another handler. Steps inside a test build on each other,
 * because scope, selection and the recorded lists carry over.
 */
#include <gtest/gtest.h>

#include "app_support/qt_printing.h"
#include "popup_fixture.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;
using Phase = HandoffModel::Phase;

using PopupKeys = PopupFixture;

TEST_F(PopupKeys, TabCyclesPlatformsOnlyWithoutModifiers) {
    open({chat(Agent::codex, S::working), chat(Agent::claude, S::working)});
    model.toggleDial();
    // Qt reports Shift+Tab as Backtab. Both refused presses must leave the scope unset, or the
    // cycle below would start one step too far along.
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_Backtab, Qt::ShiftModifier)));
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_Tab, Qt::AltModifier)));
    // All → Claude Code → Codex → All, in the agents' order.
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_Tab)));
    // Codex was opened first, yet Claude comes first: the cycle follows the agents' order, not the
    // chats'.
    EXPECT_EQ(model.scopedAgent(), Agent::claude);
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_Tab)));
    EXPECT_EQ(model.scopedAgent(), Agent::codex);
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_Tab)));
    EXPECT_EQ(model.scopedAgent(), std::nullopt);

    open({});
    model.toggleDial();
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_Tab)));
    // The key is still taken with nothing to cycle through, so the return value can't show that
    // the scope stayed put. The level counter does.
    EXPECT_EQ(model.levelChanges(), 3) << "no chats: Tab does nothing";
    model.toggleNewChat();
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_Tab))) << "the new-chat card lets Tab reach the field";
}

TEST_F(PopupKeys, CtrlShortcutsNeedCtrlAlone) {
    open({chat(Agent::claude, S::working)});
    // Caps Lock is a field of its own on PopupKey, outside the Qt modifiers, so it has to be set
    // by hand.
    PopupKey capsN = ctrl(Qt::Key_N);
    capsN.capsLock = true;
    EXPECT_FALSE(model.keyPressed(capsN));
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier)));
    // Read after both refusals, to show that a refused key has no side effect either. The plain
    // Ctrl+N presses below then open the card and close it again.
    EXPECT_FALSE(model.newChat());
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_N)));
    EXPECT_TRUE(model.newChat());
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_N)));
    EXPECT_FALSE(model.newChat());
}

TEST_F(PopupKeys, CtrlDigitsSendQuickRepliesWithinTheirCount) {
    store.replies = {"Yes", "No"};
    Session waiting = replyChat(Agent::claude);
    open({waiting, chat(Agent::codex, S::working)});
    // Digits count from 1: with two replies, Ctrl+1 and Ctrl+2 are in range, 3 is past the end and
    // 0 names none. Ctrl+1 sends the first entry, "Yes".
    EXPECT_FALSE(model.keyPressed(ctrl(Qt::Key_3)));
    EXPECT_FALSE(model.keyPressed(ctrl(Qt::Key_0)));
    // A bare digit has to stay ordinary text for the field.
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_1)));
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_1)));
    EXPECT_EQ(controller.replies, (std::vector<std::pair<UUID, QString>>{{waiting.id, "Yes"}}));

    store.replies = {"a", "b", "c", "d", "e"};
    // The limit is the smaller of the reply count and four: two replies stop at Ctrl+2, five still
    // stop at Ctrl+4.
    EXPECT_FALSE(model.keyPressed(ctrl(Qt::Key_5))) << "only Ctrl+1 to Ctrl+4";
    model.go(1);  // a working chat waits for nothing
    EXPECT_FALSE(model.keyPressed(ctrl(Qt::Key_1)));
}

// A key counts by the digit it carries on any level: a French top row types
// "&" unshifted and "1" shifted, and Shift may be held for it.
TEST_F(PopupKeys, CtrlDigitsAreReadByTheDigitTheKeyCarries) {
    store.replies = {"Yes", "No", "Maybe"};
    Session waiting = replyChat(Agent::claude);
    open({waiting});
    // Sets the digit apart from the key code, so a press can pair any key with any digit, as
    // keyboard layouts do.
    auto carrying = [&](Qt::Key k, int digit, Qt::KeyboardModifiers mods) {
        PopupKey pressed = key(k, mods);
        pressed.digit = digit;
        return pressed;
    };
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_Ampersand, Qt::ControlModifier))) << "no digit read: not a digit";
    // Alt and Caps Lock rule a press out even when its digit is known. Shift alone is let through
    // further down, unlike for Ctrl+N.
    EXPECT_FALSE(model.keyPressed(carrying(Qt::Key_Ampersand, 1, Qt::ControlModifier | Qt::AltModifier)));
    PopupKey locked = carrying(Qt::Key_Ampersand, 1, Qt::ControlModifier);
    locked.capsLock = true;
    EXPECT_FALSE(model.keyPressed(locked));
    // Nothing may have been sent so far, so the exact list at the end holds just the three
    // accepted presses.
    EXPECT_TRUE(controller.replies.empty());
    EXPECT_TRUE(model.keyPressed(carrying(Qt::Key_Ampersand, 1, Qt::ControlModifier)));
    EXPECT_TRUE(model.keyPressed(carrying(Qt::Key_2, 2, Qt::ControlModifier | Qt::ShiftModifier)));
    // The reply is picked by the digit, not the key code: Key_Exclam carrying 3 sends the third
    // reply, "Maybe". The chat also goes on taking replies after the earlier ones.
    EXPECT_TRUE(model.keyPressed(carrying(Qt::Key_Exclam, 3, Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_EQ(controller.replies,
              (std::vector<std::pair<UUID, QString>>{{waiting.id, "Yes"}, {waiting.id, "No"}, {waiting.id, "Maybe"}}));
}

// Ctrl+. stops the target at once; Ctrl+R presses its Remove pill, which
// asks first. Ctrl+Backspace is the field's, empty or not: it deletes a word.
TEST_F(PopupKeys, CtrlPeriodStopsTheTargetAndCtrlRPressesItsRemovePill) {
    Session running = chat(Agent::claude, S::working);
    running.canStop = true;
    open({running});
    model.toggleDial();
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_Period)));
    EXPECT_EQ(controller.stopped, std::vector<UUID>{running.id});

    std::vector<UUID> pressed;
    // Ctrl+R is watched through this signal because the press itself leaves the store's chats as
    // they are.
    QObject::connect(&model, &PopupModel::removePressed, [&](const Session& chat) { pressed.push_back(chat.id); });
    // The empty string comes last, so the field is clear again by the time Ctrl+R is pressed.
    for (const QString& text : {QStringLiteral("hello"), QString()}) {
        model.setQuery(text);
        EXPECT_FALSE(model.keyPressed(ctrl(Qt::Key_Backspace))) << text.toStdString();
    }
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_R)));
    EXPECT_EQ(pressed, std::vector<UUID>{running.id});
    EXPECT_EQ(store.chats.size(), 1u) << "the pill removes, on its second press";
    PopupKey locked = ctrl(Qt::Key_R);
    locked.capsLock = true;
    EXPECT_FALSE(model.keyPressed(locked));
}

TEST_F(PopupKeys, TheHandOffTakesTheKeysWhileItRuns) {
    Session done = chat(Agent::codex, S::finished);
    ContextDocument document;
    document.title = "Ship it";
    store.documents[done.id] = document;
    // Cursor isn't installed, so it is left out of the agents on offer later. That leaves Claude
    // alone in the list, and digit 1 means Claude.
    store.connections = {{Agent::claude, ConnectionState::connected}, {Agent::cursor, ConnectionState::notInstalled}};
    open({done});
    EXPECT_EQ(model.barAnimation(), std::nullopt);
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_H)));
    EXPECT_EQ(model.handoff().phase(), Phase::gathering);
    EXPECT_EQ(model.barAnimation(), AvatarAnimation::searching);
    // The count is already 1 before the runner has finished anything, so the store is read during
    // the key press. Whatever the snapshot needs must be in place before Ctrl+H.
    EXPECT_EQ(store.gathersMade, 1) << "the snapshot is taken on the GUI thread";
    // While gathering, letters, Return, arrows and digits are all swallowed, so none of them types
    // into the field or moves the ring. Escape is the exception and is passed on.
    for (auto k : {Qt::Key_A, Qt::Key_Return, Qt::Key_Up, Qt::Key_2}) EXPECT_TRUE(model.keyPressed(key(k))) << k;
    EXPECT_TRUE(model.handleMove(FieldMove::down));
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_Escape)));

    // Two waits are released in turn: first the queued background job, then the clock up to
    // kReadyAfter. Only then does the test expect the ready phase.
    runner.finishNext();
    scheduler.advance(HandoffModel::kReadyAfter);
    ASSERT_EQ(model.handoff().phase(), Phase::ready);
    EXPECT_EQ(model.otherAgents(), std::vector<Agent>{Agent::claude});
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_1))) << "swallowed before a copy";
    // The same key launches Claude further down, once a copy has been made. The empty list is what
    // tells the two cases apart, since both return true.
    EXPECT_TRUE(controller.launched.empty());
    EXPECT_FALSE(model.keyPressed(key(Qt::Key_S, Qt::ShiftModifier)));
    // The modifier on Return chooses the text: Shift copies "Full", Ctrl copies "Quick". A later
    // copy replaces the earlier one.
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_Return, Qt::ShiftModifier)));
    EXPECT_EQ(model.handoff().copiedText(), "Full");
    // A rising note per stage, a pop when ready, success on the copy.
    const std::vector<SoundSynth::Name> handoffSounds(sounds.played.end() - 4, sounds.played.end());
    // Just the last four sounds are compared, so anything played earlier doesn't matter.
    EXPECT_EQ(handoffSounds, (std::vector<SoundSynth::Name>{SoundSynth::Name::note(2), SoundSynth::Name::note(3),
                                                            named(SoundSynth::Name::Kind::pop),
                                                            named(SoundSynth::Name::Kind::success)}));
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_Return, Qt::ControlModifier)));
    EXPECT_EQ(model.handoff().copiedText(), "Quick");
    EXPECT_EQ(model.barAnimation(), AvatarAnimation::celebrate);
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_S)));
    EXPECT_EQ(store.saved.size(), 1u);
    EXPECT_EQ(model.handoff().savedName(), QStringLiteral("HANDOFF.md"));
    EXPECT_TRUE(model.keyPressed(key(Qt::Key_1)));
    EXPECT_EQ(controller.launched, std::vector<Agent>{Agent::claude});
    // The list is exact: over two copies, a save and a launch, one dismissal was asked for.
    EXPECT_EQ(controller.dismissals, std::vector<bool>{false});

    // Ctrl+H twice: the first run's late document changes nothing.
    model.keyPressed(ctrl(Qt::Key_H));
    // Ctrl+H toggles, so three presses end at off: the first leaves the finished hand-off, the
    // second starts a new run and the third calls it off.
    model.keyPressed(ctrl(Qt::Key_H));
    EXPECT_TRUE(model.keyPressed(ctrl(Qt::Key_H)));
    EXPECT_EQ(model.handoff().phase(), Phase::off);
    // Delivers the cancelled run's job. The empty queue afterwards shows that it was the only one,
    // and moving the clock on gives any leftover timer its chance to fire.
    runner.finishNext();
    EXPECT_TRUE(runner.waiting.empty());
    scheduler.advance(5);
    EXPECT_EQ(model.handoff().phase(), Phase::off);
}

TEST_F(PopupKeys, NavigationCollapsedAllAgentAndBack) {
    std::vector<Session> chats;
    for (Agent agent : {Agent::claude, Agent::codex, Agent::claude, Agent::codex, Agent::cursor, Agent::claude})
        chats.push_back(chat(agent, S::working));
    open(chats);
    ASSERT_FALSE(model.expanded());
    EXPECT_TRUE(model.handleMove(FieldMove::up)) << "swallowed while collapsed";
    EXPECT_FALSE(model.handleMove(FieldMove::left)) << "moves the caret while collapsed";
    EXPECT_TRUE(model.handleMove(FieldMove::down));
    EXPECT_TRUE(model.expanded());
    // Six chats make three entries, because the top level groups them by agent: three for Claude,
    // two for Codex, one for Cursor.
    ASSERT_EQ(model.entries().size(), 3u);
    EXPECT_TRUE(model.targetEntry()->isAgent);

    // Selection is clamped, not wrapped: with three entries 99 becomes 2 and -5 becomes 0. The
    // note's number matches the index reached.
    model.go(99);
    EXPECT_EQ(model.selectedIndex(), 2);
    EXPECT_EQ(sounds.played.back(), SoundSynth::Name::note(2));
    const size_t sounded = sounds.played.size();
    model.go(99);
    EXPECT_EQ(sounds.played.size(), sounded) << "no note when the selection stays";
    model.go(-5);
    EXPECT_EQ(model.selectedIndex(), 0);

    model.go(1);
    // Index 1 is Codex, so moving right narrows the ring to its two chats.
    EXPECT_TRUE(model.handleMove(FieldMove::right));
    EXPECT_EQ(model.scopedAgent(), Agent::codex);
    EXPECT_EQ(model.entries().size(), 2u);
    EXPECT_TRUE(model.handleMove(FieldMove::left));
    EXPECT_EQ(model.scopedAgent(), std::nullopt);
    EXPECT_EQ(model.selectedIndex(), 1) << "back lands on the agent just left";
    // Left goes up one level at a time, and from the top level it closes the ring.
    EXPECT_TRUE(model.handleMove(FieldMove::left));
    EXPECT_FALSE(model.expanded());

    // Return with an empty field on an agent entry drills in; on a chat it takes the keyboard.
    model.submit();
    EXPECT_TRUE(model.expanded());
    // Lands on Claude although Codex was selected before the ring closed, so reopening starts at
    // the first entry again.
    model.submit();
    EXPECT_EQ(model.scopedAgent(), Agent::claude);
    model.submit();
    // One activation over three submits: opening the ring and drilling in don't count, only the
    // submit on a chat does.
    EXPECT_EQ(controller.activations, 1);
}

TEST_F(PopupKeys, ReturnWithTextSearchesWhenCollapsedAndSendsWhenOpen) {
    Session a = chat(Agent::claude, S::working, "Fix login"), b = chat(Agent::codex, S::working, "Docs");
    open({a, b});
    model.setQuery("docs");
    // The match ignores case: "docs" finds the chat titled "Docs".
    EXPECT_EQ(model.entries().size(), 1u);
    model.submit();
    EXPECT_TRUE(controller.replies.empty());
    EXPECT_EQ(controller.activations, 1);

    model.setQuery("");
    // Opening the ring before typing is what turns the text from a search into a reply to the
    // selected chat.
    model.toggleDial();
    model.setQuery("please go on");
    controller.replyGoesOut = false;
    model.submit();
    EXPECT_EQ(model.query(), "please go on") << "kept when nothing went out";
    controller.replyGoesOut = true;
    model.submit();
    EXPECT_EQ(controller.replies.back(), (std::pair<UUID, QString>{a.id, "please go on"}));
    EXPECT_EQ(model.query(), "");
    // The chat that was just answered becomes the preferred one.
    EXPECT_EQ(model.preferredChat(), a.id);
}

// With the new-chat card open the field holds the new chat's first message:
// the ring neither searches with it nor shows.
TEST_F(PopupKeys, ANewChatsFirstMessageIsNoSearch) {
    open({chat(Agent::claude, S::finished, "Fix the api"), chat(Agent::codex, S::finished, "Docs")});
    ASSERT_TRUE(model.keyPressed(ctrl(Qt::Key_N)));
    for (const char* text : {"api", "fix the api"}) {
        model.setQuery(text);
        EXPECT_FALSE(model.searching()) << text;
        EXPECT_FALSE(model.expanded()) << text;
    }
    ASSERT_TRUE(model.keyPressed(ctrl(Qt::Key_N)));
    // The counter-check: with the card closed, the same word does search and finds one chat.
    model.setQuery("api");
    EXPECT_TRUE(model.searching());
    EXPECT_EQ(model.entries().size(), 1u);
}

TEST_F(PopupKeys, RailNoticesForAgentsWithoutChats) {
    open({chat(Agent::claude, S::working)});
    struct Case {
        Agent agent;
        // An empty state means the agent has no entry in the store's connections at all, which the
        // popup words as not installed.
        std::optional<ConnectionState> state;
        bool seen;
        const char* notice;
    } cases[] = {
        {Agent::codex, ConnectionState::connected, false,
         "Codex needs your OK once · start codex and choose \"Trust all and continue\", or type /hooks"},
        {Agent::cursor, ConnectionState::connected, false, "Cursor hasn't sent anything yet · start a new chat in it, or restart it"},
        {Agent::codex, ConnectionState::connected, true, "No Codex chats yet · start one and it appears here"},
        {Agent::antigravity, ConnectionState::disconnected, false, "Antigravity isn't connected · turn it on in Agents"},
        {Agent::antigravity, ConnectionState::hooksDisabled, false,
         "Antigravity's own settings turn its hooks off · see Agents"},
        {Agent::codex, ConnectionState::cannotTell, false, "Quillaro can't tell if Codex runs its hooks · see Agents"},
        {Agent::cursor, std::nullopt, false, "Cursor isn't installed on this computer"},
    };
    for (const Case& c : cases) {
        // Both tables are cleared on each pass, so no row depends on the one before.
        store.connections.clear();
        if (c.state) store.connections[c.agent] = *c.state;
        store.seen.clear();
        if (c.seen) store.seen.insert(c.agent);
        model.selectPlatform(c.agent);
        EXPECT_EQ(controller.notices.back(), c.notice);
        // Picking an agent without chats gives a notice and leaves the scope alone. Claude, which
        // has a chat, is scoped to after the loop.
        EXPECT_EQ(model.scopedAgent(), std::nullopt);
    }
    model.selectPlatform(Agent::claude);
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(model.scopedAgent(), Agent::claude);
}

// A Codex that runs while its hooks wait for the user's OK in Codex: each
// opening of the popup says what to do, until Codex has been heard from.
TEST_F(PopupKeys, OpeningSaysWhatCodexWaitsForWhileItRunsUnheard) {
    const QString step =
        "Codex is running without Quillaro · in Codex choose \"Trust all and continue\", or type /hooks";
    store.codexUntrusted = true;
    model.cameOnScreen();
    // Counted over the whole list, so other notices can't disturb the check. A repeat on the
    // second opening would make it 2.
    EXPECT_EQ(std::count(controller.notices.begin(), controller.notices.end(), step), 1);
    store.codexUntrusted = false;
    model.cameOnScreen();
    EXPECT_EQ(std::count(controller.notices.begin(), controller.notices.end(), step), 1) << "heard from: said no more";
}

TEST_F(PopupKeys, PlaceholderRules) {
    Session ended = chat(Agent::codex, S::ended), waiting = replyChat(Agent::claude);
    open({});
    EXPECT_EQ(model.placeholder(), "Search your agents");
    model.toggleDial();
    EXPECT_EQ(model.placeholder(), "No agents running yet");
    store.chats = {waiting, ended};
    // Hands the changed chats to the model while the ring stays open.
    publish();
    EXPECT_EQ(model.placeholder(), "Reply to Claude Code…");
    model.go(1);
    EXPECT_EQ(model.placeholder(), "Chat ended · reply to continue it");
    // The placeholder follows the controller's plan at the next read, with no publish in between.
    controller.plan = ContinuePlan::needsSignIn;
    EXPECT_EQ(model.placeholder(), "Sign in to Codex to continue this chat");
    controller.plan = ContinuePlan::stillOpen;
    EXPECT_EQ(model.placeholder(), "Can't reply here · open in Codex");
    // Dropping files outranks the ended chat's text, and that text's reason is still in force.
    model.setDropTargeted(true);
    EXPECT_EQ(model.placeholder(), "Drop files to attach");
    model.setDropTargeted(false);
    model.toggleNewChat();
    EXPECT_EQ(model.placeholder(), "Pick a folder below");
    // The path is set on Claude's chat while Codex's is selected: the folder may come from another
    // chat, but the agent named comes from the selection.
    store.chats[0].projectPath = "/work/app";
    publish();
    EXPECT_EQ(model.placeholder(), "First message for Codex…") << "the selected chat's agent";
}

}  // namespace
}  // namespace quillaro::app
