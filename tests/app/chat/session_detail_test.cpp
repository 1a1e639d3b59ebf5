// A chat's page over a real store and session service, answering a real
// quillaro-hook held for the user.
#include "app/chat/session_detail.h"

#include <QTest>

#include <future>

#include "app/chat/chat_motion.h"
#include "app/chat/chat_thread.h"
#include "app/chat/composer_view.h"
#include "app/chat/session_window_view.h"
#include "app/kit/confirm_pill.h"
#include "app/kit/wrapping_field.h"
#include "app/store/notice_board.h"
#include "app/store/store_fixture.h"
#include "app_support/golden.h"
#include "chat_backdrop.h"
#include "e2e/child_process.h"

namespace quillaro::app {
namespace {

using quillaro::testing::ChildProcess;

class SessionDetailTest : public StoreTest {
protected:
    SessionDetailTest() {
        auto started = service->start();
        EXPECT_TRUE(started.ok()) << started.error().message;
    }

    // quillaro-hook as Claude Code runs it at the end of its turn; it waits for a reply.
    std::future<std::string> heldStop(const std::string& chat) {
        auto child = std::make_shared<ChildProcess>(
            std::vector<std::string>{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event", "Stop"},
            std::map<std::string, std::string>{{"QUILLARO_HOME", paths.home().string()}});
        EXPECT_TRUE(child->started());
        child->send(R"({"session_id":")" + chat + R"(","hook_event_name":"Stop","last_assistant_message":"Built it."})");
        child->closeInput();
        return std::async(std::launch::async, [child] { return child->readToEnd(60); });
    }

    const Session* waitFor(const std::string& id, SessionStatus status) {
        const SessionKey key{AgentKind::claude, id};
        EXPECT_TRUE(eventually([&] { return listed(key) && listed(key)->status == status; }));
        return listed(key);
    }

    // The controller's actions, straight on the store, with its notices.
    ChatControls controls(AppStore& s) {
        ChatControls c;
        c.reply = [this, &s](const UUID& id, const QString& text) {
            const auto outcome = ChatReplies::answered(s.reply(id, text), Agent::claude, id);
            notices.flash(outcome.notice);
            return outcome.handed;
        };
        c.decide = [&s](const UUID& id, bool allow) { s.decide(id, allow); };
        c.stop = [&s](const UUID& id) { s.stop(id); };
        c.end = [&s](const UUID& id) { s.end(id); };
        c.remove = [&s](const UUID& id) { s.remove(id); };
        c.openApp = [](const UUID&) {};
        c.connect = [](Agent) {};
        c.plan = [](const Session&) { return ContinuePlan::replyNow; };
        c.saved = [](const UUID&) { return false; };
        return c;
    }
    ChatServices services(AppStore& s) {
        return {s, drafts, controls(s), &notices, nullptr, nullptr, &scheduler, "/home/u", &gate, &clock};
    }

    NoticeBoard notices{scheduler};
    TestGate gate;
};

TEST_F(SessionDetailTest, AReplyFromTheComposerAnswersTheHeldHook) {
    AppStore& s = open();
    auto hook = heldStop("compose-me");
    const Session* record = waitFor("compose-me", SessionStatus::waitingReply);
    ASSERT_TRUE(record);
    SessionDetail page(services(s), record->id, true, false);
    page.resize(420, 600);
    page.show();

    // The agent's last words are in the thread.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const ChatRow& row : page.thread()->rows())
            if (row.as<ChatRow::Agent>()) return true;
        return false;
    }));
    WrappingField* field = page.composer()->field();
    field->setFocus();
    QTest::keyClicks(field, "Now deploy it.");
    EXPECT_EQ(page.composer()->state().text(), "Now deploy it.");
    const QString key = DraftStore::chatKey({AgentKind::claude, "compose-me"});
    ASSERT_TRUE(drafts.draft(key));
    QTest::mouseClick(page.composer()->findChild<QAbstractButton*>("send"), Qt::LeftButton);

    EXPECT_EQ(hook.get(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Now deploy it.\"}\n");
    EXPECT_EQ(page.composer()->state().text(), "");
    EXPECT_FALSE(drafts.draft(key));
    ASSERT_TRUE(notices.current());
    EXPECT_EQ(notices.current()->tone, NoticeTone::good);
}

TEST_F(SessionDetailTest, ARefusedReplyKeepsTheComposerAndItsDraft) {
    AppStore& s = open();
    addChat("finished-one");
    s.refresh();
    const Session* record = listed({AgentKind::claude, "finished-one"});
    ASSERT_TRUE(record);
    SessionDetail page(services(s), record->id, true, false);
    page.composer()->state().setText("Try this");
    // The chat is at work and holds no reply: nothing can be sent now.
    EXPECT_FALSE(page.composer()->state().send());
    EXPECT_EQ(page.composer()->state().text(), "Try this");
    EXPECT_TRUE(drafts.draft(DraftStore::chatKey({AgentKind::claude, "finished-one"})));
    ASSERT_TRUE(notices.current());
    EXPECT_EQ(notices.current()->tone, NoticeTone::bad);
}

TEST_F(SessionDetailTest, TheTopBarFollowsTheChat) {
    AppStore& s = open();
    addChat("bar-one");
    s.refresh();
    const Session* record = listed({AgentKind::claude, "bar-one"});
    ASSERT_TRUE(record);
    SessionDetail inPanel(services(s), record->id, true, false);
    EXPECT_TRUE(inPanel.findChild<QWidget*>("back"));
    EXPECT_FALSE(inPanel.findChild<QWidget*>("close"));
    EXPECT_TRUE(inPanel.findChild<ConfirmPill*>("end"));
    EXPECT_TRUE(inPanel.findChild<ConfirmPill*>("remove"));

    SessionWindowView window(services(s), record->id);
    EXPECT_EQ(window.size(), QSize(444, 644));
    EXPECT_FALSE(window.findChild<QWidget*>("back"));
    EXPECT_TRUE(window.findChild<QWidget*>("close"));
    int closed = 0;
    window.onClose() = [&] { ++closed; };
    QTest::mouseClick(window.findChild<QAbstractButton*>("close"), Qt::LeftButton);
    EXPECT_EQ(closed, 1);

    // Remove asks first, then takes the chat away and leaves the page.
    int back = 0;
    inPanel.onBack = [&] { ++back; };
    auto* remove = inPanel.findChild<ConfirmPill*>("remove");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(listed({AgentKind::claude, "bar-one"}));
    QTest::mouseClick(inPanel.findChild<ConfirmPill*>("remove"), Qt::LeftButton);
    EXPECT_EQ(back, 1);
}

TEST_F(SessionDetailTest, AWindowsCardGrowsOutOfItsAnchorAndWearsItsBorder) {
    AppStore& s = open();
    addChat("window-one");
    s.refresh();
    const Session* record = listed({AgentKind::claude, "window-one"});
    ASSERT_TRUE(record);
    SessionWindowView window(services(s), record->id, QPointF(0, 0));
    window.show();
    EXPECT_EQ(window.cardLook().opacity, 0) << "hidden until the next turn";
    scheduler.advance(0);
    ChatMotion::Look look = window.cardLook();
    EXPECT_EQ(look.opacity, 0);
    EXPECT_NEAR(look.scale, 0.45, 1e-5);
    // The view's top-left corner, in the card's own unit coordinates.
    EXPECT_NEAR(look.anchor.x(), -12.0 / 420, 1e-5);
    EXPECT_NEAR(look.anchor.y(), -12.0 / 620, 1e-5);
    scheduler.advance(0.1);
    EXPECT_NEAR(window.cardLook().scale, 0.45 + 0.55 * Motion::land.progress(0.1), 1e-5);
    scheduler.advance(1);
    EXPECT_TRUE(window.cardLook().identity());
    EXPECT_TRUE(window.findChild<QWidget*>("sessionWindowBorder"));
    gate.setReduceMotion(true);  // the faces hold still for the picture
    EXPECT_TRUE(matchesGoldens(window, "chat", "session_window"));
    // Half way in: grown out of the top-left corner, half faded.
    SessionWindowView growing(services(s), record->id, QPointF(0, 0));
    gate.setReduceMotion(false);
    growing.show();
    scheduler.advance(0);
    scheduler.advance(0.06);
    EXPECT_TRUE(matchesGoldens(growing, "chat", "session_window_growing"));

    // Under reduce motion the card keeps its size and only fades in.
    gate.setReduceMotion(true);
    SessionWindowView calm(services(s), record->id, QPointF(1, 1));
    calm.show();
    scheduler.advance(0.05);
    EXPECT_EQ(calm.cardLook().scale, 1);
    EXPECT_NEAR(calm.cardLook().opacity, ChatMotion::windowEntrance(true).progress(0.05), 1e-5);
    scheduler.advance(0.6);
    EXPECT_TRUE(calm.cardLook().identity());
}

}  // namespace
}  // namespace quillaro::app
