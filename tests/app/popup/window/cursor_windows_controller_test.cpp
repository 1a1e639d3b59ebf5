// The popup's controller over the shell's windows and a real app store.
#include "app/popup/cursor_windows_controller.h"

#include <gtest/gtest.h>

#include "app/platform/fake/fake_platform.h"
#include "app/popup/window/test_window_services.h"
#include "app/store/store_fixture.h"

namespace quillaro::app {

using quillaro::UUID;

namespace {

// Runs the controller against real windows and a real store, with only the platform faked. Time
// stands still until a test advances the scheduler or the clock.
class ControllerTest : public StoreTest {
protected:
    ControllerTest() {
        open(false, true);  // the demo chats, no back end
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        windows = std::make_unique<CursorWindows>(testWindowServices(fake, *hotkeys, *store, scheduler, clock));
        controller = std::make_unique<CursorWindowsController>(*windows, *store, nullptr);
    }
    // The controller was built on the windows and the store, so it goes first, then the windows,
    // while the hotkeys and the fake platform they use are still alive.
    ~ControllerTest() override {
        controller.reset();
        windows.reset();
    }
    // Returns a copy of the first chat with this status in the store's order, so it keeps its old
    // status when the store's own chat changes. Empty when no chat has it, which callers assert
    // against before use.
    std::optional<Session> withStatus(SessionStatus status) const {
        for (const auto& chat : store->sessions())
            if (chat.status == status) return chat;
        return std::nullopt;
    }

    FakePlatform fake;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<CursorWindows> windows;
    std::unique_ptr<CursorWindowsController> controller;
};

}  // namespace

TEST_F(ControllerTest, NoticesKeepTheToneTheyCarryAndTheirChat) {
    const UUID chat = store->sessions().front().id;
    controller->flash({QStringLiteral("Couldn't attach that"), NoticeTone::bad, chat, 0});
    // An assert, because the next line dereferences the current notice.
    ASSERT_TRUE(windows->notices().current());
    EXPECT_EQ(windows->notices().current()->tone, NoticeTone::bad);
    EXPECT_EQ(windows->notices().receipt(chat), QStringLiteral("Couldn't attach that"));
    // Words that read as a failure do not make a success one.
    controller->flash({QStringLiteral("Stopped Claude Code · it's no longer using tokens"), NoticeTone::good,
                       std::nullopt, 0});
    // The second notice has taken the first one's place at once, and it names no chat, so the chat
    // of the first must not linger on it.
    EXPECT_EQ(windows->notices().current()->tone, NoticeTone::good);
    EXPECT_FALSE(windows->notices().current()->chat);
}

TEST_F(ControllerTest, TheChatWindowGrowsFromTheAnchorBesideTheHub) {
    windows->open(CardKind::spotlight, Route::home());
    // Long enough for the popup's intro to end before the chat window is asked for.
    scheduler.advance(2);
    const UUID chat = store->sessions().front().id;
    controller->openChatWindow(chat, QRectF(605, 122.4, 43.2, 43.2));
    EXPECT_EQ(windows->sessionWindowCount(), 1u);
    EXPECT_NE(windows->sessionWindow(chat), nullptr);
}

TEST_F(ControllerTest, AnswersAndRemovalsReachTheStoreWithTheWindowsNotices) {
    auto waiting = withStatus(SessionStatus::needsPermission);
    ASSERT_TRUE(waiting);
    controller->decide(waiting->id, true);
    ASSERT_TRUE(windows->notices().current());
    EXPECT_TRUE(windows->notices().current()->text.startsWith(QStringLiteral("Allowed")));
    // Looked up again by id: the copy in waiting still says needsPermission whatever the store
    // did.
    EXPECT_NE(store->session(waiting->id)->status, SessionStatus::needsPermission);

    // The id is copied out, since removing the chat would leave a reference into the list
    // dangling.
    const UUID gone = store->sessions().back().id;
    controller->removeSession(gone);
    EXPECT_FALSE(store->session(gone));
}

// The store has no back end, so the refusal is known before startChat returns. It comes back in
// the outcome, and the callback must stay silent, or the same failure would be told twice.
TEST_F(ControllerTest, AStartRefusedAtOnceIsTheOutcomeNotALaterFailure) {
    int later = 0;
    const StartOutcome outcome = controller->startChat(Agent::claude, QStringLiteral("/tmp"), QStringLiteral("hi"),
                                                       [&](const QString&) { ++later; });
    ASSERT_FALSE(outcome.started());
    EXPECT_EQ(*outcome.unavailable, QStringLiteral("Starting chats needs a connected agent."));
    EXPECT_EQ(later, 0);
}

TEST_F(ControllerTest, ContinuePlansAndTheKeptReplyComeFromTheWindows) {
    auto live = withStatus(SessionStatus::waitingReply);
    ASSERT_TRUE(live);
    EXPECT_EQ(controller->continuePlan(*live), ContinuePlan::replyNow);
    // Nothing has been sent in this test, so no chat has a reply waiting to go out.
    EXPECT_FALSE(controller->pendingSendChat());
}

}  // namespace quillaro::app
