/*
 * Checks the popup's notices, sign-in row, folder picker, approval of commands, chat window and
 * quick replies by calling the model's methods directly instead of pressing keys. A test fills the
 * store, opens the popup, acts, and reads what the fake controller recorded. Changes made to the
 * store's chats after opening reach the model through publish.
 */
#include <gtest/gtest.h>

#include "app_support/qt_printing.h"
#include "popup_fixture.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

using PopupRowsLogic = PopupFixture;

TEST_F(PopupRowsLogic, NoticesCarryTheirToneNotTheirWording) {
    store.connections[Agent::codex] = ConnectionState::connected;
    // Having been heard from is what selects the "no chats yet" notice. A connected Codex that was
    // never seen gets a request for the user's OK instead.
    store.seen.insert(Agent::codex);
    open({chat(Agent::claude, S::working)});
    model.selectPlatform(Agent::codex);
    EXPECT_EQ(controller.notices.back(), "No Codex chats yet · start one and it appears here");
    EXPECT_EQ(controller.tones.back(), NoticeTone::good);

    store.connections[Agent::cursor] = ConnectionState::disconnected;
    model.selectPlatform(Agent::cursor);
    EXPECT_EQ(controller.tones.back(), NoticeTone::bad);

    store.chats = {chat(Agent::claude, S::working, "Chat", "proj")};
    // Gives the new-chat card a folder to start in. Without one, startNewChat would ask for a
    // folder and start nothing.
    store.chats[0].projectPath = QString::fromStdString(home.path().string());
    model.toggleNewChat();
    model.setQuery("hello");
    model.startNewChat();
    EXPECT_EQ(controller.notices.back(), "Claude is starting…");
    EXPECT_EQ(controller.tones.back(), NoticeTone::good);
    // The failure arrives after the start was announced, so text and tone must both change, from
    // good to bad.
    controller.failLater("claude: not logged in");
    EXPECT_EQ(controller.notices.back(), "claude: not logged in");
    EXPECT_EQ(controller.tones.back(), NoticeTone::bad);
}

TEST_F(PopupRowsLogic, TheSignInRowShowsOnlyForAKnownSignedOutAgentAndStartsItsSignIn) {
    open({});
    model.toggleNewChat();
    EXPECT_FALSE(model.signInRowShown()) << "nothing known yet";
    store.signIns[Agent::claude] = true;
    store.signIns[Agent::codex] = false;
    // Sign-in has three states: unknown, signed in and signed out. Codex is signed out here, but
    // the card is still on Claude, so the row stays hidden until Codex is chosen.
    EXPECT_FALSE(model.signInRowShown());
    model.chooseAgent(Agent::codex);
    EXPECT_TRUE(model.signInRowShown());
    model.signInNewAgent();
    EXPECT_EQ(controller.connected, std::vector<Agent>{Agent::codex});
    store.backend = false;
    model.signInNewAgent();
    EXPECT_EQ(controller.connected.size(), 1u) << "no back end, nothing to start";
}

TEST_F(PopupRowsLogic, TheFolderPickerGivesTheFieldTheKeyboardBackChosenOrCancelled) {
    open({});
    model.toggleNewChat();
    std::optional<QString> answer = QStringLiteral("/work/shop");
    int activationsDuring = -1;
    model.setFolderPicker([&] {
        // Reads the count while the picker is up, so the checks below prove that the keyboard was
        // taken after it closed, not before.
        activationsDuring = controller.activations;
        return answer;
    });
    model.pickFolder();
    EXPECT_GT(controller.activations, activationsDuring);
    EXPECT_EQ(model.chosenFolder(), "/work/shop");

    // The picker captures this by reference, so emptying it turns the next pick into a cancel.
    answer.reset();
    model.pickFolder();
    EXPECT_EQ(controller.activations, activationsDuring + 1);
    EXPECT_EQ(model.chosenFolder(), "/work/shop") << "cancelled: nothing changes";
}

TEST_F(PopupRowsLogic, StartingWithoutAFolderAsksForOneAndOpensThePicker) {
    open({});
    model.toggleNewChat();
    int picks = 0;
    model.setFolderPicker([&] {
        ++picks;
        // An empty answer stands for a cancelled picker, so there is still no folder and nothing
        // may start.
        return std::optional<QString>();
    });
    model.setQuery("hello");
    model.startNewChat();
    EXPECT_EQ(controller.notices.back(), "Pick a project folder first");
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(controller.starts.empty());
}

TEST_F(PopupRowsLogic, ACommandTheRowShowsOnlyInPartTakesTheSecondPress) {
    Session chat = permissionChat(Agent::claude, "ls -la some/very/long/path");
    open({chat});
    ASSERT_TRUE(model.permission());
    model.setCommandShownCut(true);
    // The first press only arms the button, and the second sends the decision. The user can't
    // approve an unseen part of a command with one press.
    model.allowPressed();
    EXPECT_TRUE(model.armed());
    EXPECT_TRUE(controller.decisions.empty());
    model.allowPressed();
    ASSERT_EQ(controller.decisions.size(), 1u);
    EXPECT_TRUE(controller.decisions[0].second);

    // Shown whole again: one press.
    Session other = permissionChat(Agent::claude, "ls");
    open({other});
    model.setCommandShownCut(false);
    model.allowPressed();
    // One more than before, from a single press.
    EXPECT_EQ(controller.decisions.size(), 2u);
}

TEST_F(PopupRowsLogic, TheCutMarkBelongsToTheRequestItWasMadeFor) {
    Session first = permissionChat(Agent::claude, "ls a");
    open({first});
    model.setCommandShownCut(true);
    store.chats = {permissionChat(Agent::claude, "ls b")};
    publish();
    // If the mark carried over from "ls a", the new request would need a second press for no
    // reason.
    EXPECT_FALSE(model.commandShownCut());
}

TEST_F(PopupRowsLogic, OpenChatWindowAnchorsBesideTheHubAndQuickRepliesStopAtFour) {
    store.replies = {"a", "b", "c", "d", "e", "f"};
    Session waiting = replyChat(Agent::codex);
    open({waiting});
    // Six replies are cut to four, in step with the keys Ctrl+1 to Ctrl+4.
    EXPECT_EQ(model.shownQuickReplies(), (QStringList{"a", "b", "c", "d"}));
    model.openChatWindow();
    ASSERT_EQ(controller.chatWindows.size(), 1u);
    EXPECT_EQ(controller.chatWindows[0].first, waiting.id);
    EXPECT_EQ(controller.chatWindows[0].second.size(), QSizeF(43.2, 43.2));
    // The centre lies 86.4 to the right of x = 540, twice the anchor's width. The square therefore
    // runs from 604.8 to 648 across and from 122.4 to 165.6 down.
    EXPECT_EQ(controller.chatWindows[0].second.center(), QPointF(540 + 86.4, 144));
}

}  // namespace
}  // namespace quillaro::app
