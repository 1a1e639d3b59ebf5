// The popup answering real agents, offscreen: a session service started in a
// temporary home, the app store over it, the shell's windows on the fake
// platform and the popup as the application builds it, with real
// quillaro-hook processes held until the popup answers them.
#include <gtest/gtest.h>

#include <QTest>

#include <future>
#include <memory>

#include "app/attachments/attachments.h"
#include "app/kit/wrapping_field.h"
#include "app/platform/fake/fake_platform.h"
#include "app/popup/input_row.h"
#include "app/popup/permission_row.h"
#include "app/popup/popup_spotlight.h"
#include "app/popup/reply_card.h"
#include "app/popup/toast_view.h"
#include "app/popup/window/test_window_services.h"
#include "app/store/store_fixture.h"
#include "e2e/child_process.h"
#include "support/eventually.h"

namespace quillaro::app {
namespace {


class PopupRoundTrip : public StoreTest {
protected:
    PopupRoundTrip() {
        auto started = service->start();
        EXPECT_TRUE(started.ok()) << started.error().message;
        open();
        hotkeys = std::make_unique<Hotkeys>(*fake.keys, [this] { return clock.now(); });
        windows = std::make_unique<CursorWindows>(testWindowServices(fake, *hotkeys, *store, scheduler, clock, false));
        PopupParts parts;
        parts.clipboard = fake.clipboard;
        parts.drafts = &drafts;
        parts.attachments = &attachments;
        parts.scheduler = &scheduler;
        parts.clock = &clock;
        popup = std::make_unique<PopupSpotlight>(*windows, *store, parts);
        popup->show();  // the canvas sees the keys of its children from now on
    }
    ~PopupRoundTrip() override {
        popup.reset();
        windows.reset();
    }

    bool listedAs(const std::string& chat, SessionStatus status) {
        return eventually([&] {
            const Session* record = listed({AgentKind::claude, chat});
            return record && record->status == status;
        });
    }
    // The shortcut: the popup opens at the pointer and its intro plays out.
    void openPopup() {
        windows->togglePopup();
        scheduler.advance(3);
        ASSERT_TRUE(windows->popupVisible());
        ASSERT_EQ(windows->introPhase(), IntroPhase::done);
    }
    template <class T>
    T& layer() {
        T* found = popup->canvas().findChild<T*>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    bool shown(QWidget& widget) { return widget.isVisibleTo(&popup->canvas()); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&layer<WrappingField>(), Qt::Key(key), modifiers);
    }

    FakePlatform fake;
    std::unique_ptr<Hotkeys> hotkeys;
    std::unique_ptr<CursorWindows> windows;
    Attachments attachments{paths, clock};
    std::unique_ptr<PopupSpotlight> popup;
};

TEST_F(PopupRoundTrip, ARiskyCommandIsAllowedWithTheSecondReturn) {
    const std::string tool = R"("tool_name":"Bash","tool_input":{"command":"rm -rf build/","description":"Clean"})";
    // Claude Code announces the tool, then asks for the permission and waits.
    HookRun announced = hook("PreToolUse", R"({"session_id":"risky","hook_event_name":"PreToolUse","cwd":"/home/u/shop",)" +
                                               tool + "}")
                            .get();
    EXPECT_EQ(announced.exitCode, 0);
    auto asked = hook("PermissionRequest",
                      R"({"session_id":"risky","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)" + tool + "}");
    ASSERT_TRUE(listedAs("risky", SessionStatus::needsPermission));

    openPopup();
    PermissionRow& row = layer<PermissionRow>();
    ASSERT_TRUE(shown(row));
    EXPECT_FALSE(shown(layer<InputRow>().closeButton()));
    EXPECT_EQ(row.allowButton().style(), RequestButton::Style::danger) << "a risky command shows red";
    EXPECT_TRUE(row.detail().startsWith(QStringLiteral("⚠ ")));

    press(Qt::Key_Return);
    EXPECT_EQ(row.allowButton().text(), "Sure?");
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "one Return only arms";
    press(Qt::Key_Return);
    const HookRun answer = asked.get();
    EXPECT_EQ(answer.out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    EXPECT_EQ(answer.exitCode, 0);
    ToastView& toast = layer<ToastView>();
    EXPECT_TRUE(shown(toast));
    EXPECT_EQ(toast.shownText(), "Allowed · Claude Code is continuing");
    EXPECT_EQ(toast.symbol(), "checkmark.circle.fill");
}

// The helper went just before Return allowed its request (the agent's own
// time-out, the agent quit): the toast says the answer went nowhere.
TEST_F(PopupRoundTrip, AnAllowAfterTheHelperWentSaysTheRequestHadClosed) {
    auto helper = std::make_shared<quillaro::testing::ChildProcess>(
        std::vector<std::string>{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event",
                                 "PermissionRequest"},
        std::map<std::string, std::string>{{"QUILLARO_HOME", paths.home().string()}});
    helper->send(R"({"session_id":"gone","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)"
                 R"("tool_name":"Bash","tool_input":{"command":"npm test"}})");
    helper->closeInput();
    ASSERT_TRUE(listedAs("gone", SessionStatus::needsPermission));
    openPopup();
    ASSERT_TRUE(shown(layer<PermissionRow>()));
    helper->signal(SIGKILL);
    helper->exitCode();
    press(Qt::Key_Return);
    ToastView& toast = layer<ToastView>();
    EXPECT_TRUE(shown(toast));
    EXPECT_EQ(toast.shownText(), "That request had already closed · Claude Code didn't get your answer");
    EXPECT_EQ(toast.symbol(), "info.circle.fill");
    EXPECT_TRUE(eventually([&] {
        auto chat = service->store().session({AgentKind::claude, "gone"});
        return chat && chat->pending.empty() && chat->timeline.back().text() == "Claude Code stopped waiting for an answer";
    }));
}

// A reply typed in the popup to a chat that waits for one reaches the held
// helper, and the toast confirms it.
TEST_F(PopupRoundTrip, AReplyTypedInThePopupIsConfirmed) {
    auto waiting = hook("Stop", R"({"session_id":"typed","hook_event_name":"Stop","cwd":"/home/u/shop",)"
                                R"("last_assistant_message":"Done. Anything else?"})");
    ASSERT_TRUE(listedAs("typed", SessionStatus::waitingReply));
    openPopup();
    QTest::keyClicks(&layer<WrappingField>(), "Add a test");
    press(Qt::Key_Return);
    EXPECT_EQ(waiting.get().out,
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Add a test\"}\n");
    ToastView& toast = layer<ToastView>();
    EXPECT_TRUE(shown(toast));
    EXPECT_EQ(toast.shownText(), "Sent to Claude Code");
    EXPECT_EQ(toast.symbol(), "checkmark.circle.fill");
}

// The lists follow a change of the core a moment late, so that its alert
// shows first. The shortcut pressed in that moment, for that alert, opens
// the popup on the request all the same, and Return answers it.
TEST_F(PopupRoundTrip, TheShortcutPressedAsARequestComesOpensOnIt) {
    auto asked = hook("PermissionRequest", R"({"session_id":"fresh","hook_event_name":"PermissionRequest",)"
                                           R"("cwd":"/home/u/shop","tool_name":"Bash","tool_input":{"command":"npm test"}})");
    // Held by the core, while the GUI thread has run nothing the change queued.
    ASSERT_TRUE(quillaro::testing::eventually(
        [&] {
            auto chat = service->store().chat({AgentKind::claude, "fresh"});
            return chat && !chat->pending.empty();
        },
        20));
    EXPECT_TRUE(listed({AgentKind::claude, "fresh"}) == nullptr) << "the lists followed at once: nothing is tried";

    openPopup();
    ASSERT_TRUE(listedAs("fresh", SessionStatus::needsPermission));  // the lists' own refresh has run too
    EXPECT_TRUE(shown(layer<PermissionRow>())) << "the popup opened without the request";
    press(Qt::Key_Return);
    const bool answered = asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) store->decide(listed({AgentKind::claude, "fresh"})->id, false);  // the helper goes all the same
    ASSERT_TRUE(answered) << "Return left the request waiting";
    EXPECT_EQ(asked.get().out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
}

TEST_F(PopupRoundTrip, TheArrowKeysReachTheRingThroughTheField) {
    // Two chats at work, as Claude Code announces a prompt.
    for (const std::string chat : {"first", "second"})
        EXPECT_EQ(hook("UserPromptSubmit", R"({"session_id":")" + chat +
                                               R"(","hook_event_name":"UserPromptSubmit","cwd":"/home/u/shop",)"
                                               R"("permission_mode":"default","prompt":"do it"})")
                      .get()
                      .exitCode,
                  0);
    ASSERT_TRUE(listedAs("first", SessionStatus::working) && listedAs("second", SessionStatus::working));

    openPopup();
    ASSERT_FALSE(popup->model().expanded());
    press(Qt::Key_Down);
    EXPECT_TRUE(popup->model().expanded()) << "Down opens the ring";
    const int before = popup->model().selectedIndex();
    press(Qt::Key_Down);
    EXPECT_NE(popup->model().selectedIndex(), before) << "Down moves to the next chat";
    EXPECT_TRUE(layer<WrappingField>().toPlainText().isEmpty()) << "the arrows typed nothing";
}

TEST_F(PopupRoundTrip, AHeldReplyTakesQuickReplyOneFromCtrl1) {
    auto waiting = hook("Stop", R"({"session_id":"reply","hook_event_name":"Stop","cwd":"/home/u/shop",)"
                                R"("last_assistant_message":"The build passes. Anything else?"})");
    ASSERT_TRUE(listedAs("reply", SessionStatus::waitingReply));
    openPopup();
    ReplyCard& card = layer<ReplyCard>();
    ASSERT_TRUE(shown(card));
    const QStringList replies = popup->model().shownQuickReplies();
    ASSERT_FALSE(replies.isEmpty());
    EXPECT_EQ(card.chips().size(), size_t(replies.size()));

    press(Qt::Key_1, Qt::ControlModifier);
    const HookRun answer = waiting.get();
    EXPECT_EQ(answer.out, "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: " +
                              replies.front().toStdString() + "\"}\n");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(layer<WrappingField>().toPlainText(), QString()) << "Ctrl+1 never reaches the field";
    // Nothing else waits: the popup closes 0.3 s later.
    scheduler.advance(0.29);
    EXPECT_FALSE(windows->closing());
    scheduler.advance(0.02);
    EXPECT_TRUE(windows->closing() || !windows->popupVisible());
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

TEST_F(PopupRoundTrip, TheFirstOpeningSaysOnceEverHowToMoveTheBar) {
    const QString hint = QStringLiteral("Hold the bar anywhere and drag to move it");
    windows->togglePopup();
    scheduler.advance(0.9);
    EXPECT_FALSE(windows->notices().current()) << "the hint waits a second";
    scheduler.advance(0.2);
    ToastView& toast = layer<ToastView>();
    EXPECT_TRUE(shown(toast));
    EXPECT_EQ(toast.shownText(), hint);
    EXPECT_TRUE(fake.defaults->boolValue("hint.bar"));

    windows->dismissPopup(false);
    scheduler.advance(3);
    windows->togglePopup();
    scheduler.advance(1.1);
    const auto current = windows->notices().current();
    EXPECT_FALSE(current && current->text == hint) << "shown once, never again";
}

TEST_F(PopupRoundTrip, ASignInThatCannotStartIsToldAsAFailure) {
    // Codex is not installed here: its sign-in cannot start.
    windows->connectAgent(Agent::codex);
    ASSERT_TRUE(windows->notices().current());
    EXPECT_EQ(windows->notices().current()->tone, NoticeTone::bad) << windows->notices().current()->text.toStdString();
}

}  // namespace
}  // namespace quillaro::app
