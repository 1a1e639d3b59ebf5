// A chat's page over a real store and session service, answering a real
// quillaro-hook held for the user.
#include "app/chat/session_detail.h"

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <future>

#include "app/chat/chat_motion.h"
#include "app/chat/chat_thread.h"
#include "app/chat/composer_view.h"
#include "app/chat/permission_card.h"
#include "app/chat/session_window_factory.h"
#include "app/chat/session_window_view.h"
#include "app/delivery/hotkeys.h"
#include "app/windows/window_placement.h"
#include "app/kit/confirm_pill.h"
#include "app/kit/status_label.h"
#include "app/kit/wrapping_field.h"
#include "app/mascot/mascot.h"
#include "app/platform/fake/fake_platform.h"
#include "app/store/notice_board.h"
#include "app/store/store_fixture.h"
#include "app/windows/cursor_windows.h"
#include "app_support/drawn_texts.h"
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

    // The application's controller of windows over the store, on a fake desktop.
    std::unique_ptr<CursorWindows> windowsOver(AppStore& s, CursorWindows::Views views = {}) {
        return std::make_unique<CursorWindows>(
            CursorWindows::Services{
                .platform = fake.platform,
                .hotkeys = hotkeys,
                .store = s,
                .scheduler = scheduler,
                .clock = clock,
                .version = QStringLiteral("1"),
                .demoAllowed = false},
            std::move(views));
    }

    NoticeBoard notices{scheduler};
    TestGate gate;
    FakePlatform fake;
    Hotkeys hotkeys{*fake.keys, [this] { return clock.now(); }};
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
    // Whether `page` shows its control `name`.
    auto shows = [](QWidget& page, const char* name) {
        auto* control = page.findChild<QWidget*>(name);
        return control && control->isVisibleTo(&page);
    };
    SessionDetail inPanel(services(s), record->id, true, false);
    EXPECT_TRUE(shows(inPanel, "back"));
    EXPECT_FALSE(shows(inPanel, "close"));
    EXPECT_TRUE(shows(inPanel, "end"));
    EXPECT_TRUE(shows(inPanel, "remove"));

    SessionWindowView window(services(s), record->id);
    EXPECT_EQ(window.size(), WindowPlacement::sessionWindowSize.toSize());  // the frame its window is placed in
    EXPECT_FALSE(shows(window, "back"));
    EXPECT_TRUE(shows(window, "close"));
    int closed = 0;
    window.onClose() = [&] { ++closed; };
    QTest::mouseClick(window.findChild<QAbstractButton*>("close"), Qt::LeftButton);
    EXPECT_EQ(closed, 1);

    // Remove asks first, then takes the chat away; the page it leaves says so.
    int back = 0;
    inPanel.onBack = [&] { ++back; };
    auto* remove = inPanel.findChild<ConfirmPill*>("remove");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(listed({AgentKind::claude, "bar-one"}));
    QTest::mouseClick(inPanel.findChild<ConfirmPill*>("remove"), Qt::LeftButton);
    EXPECT_FALSE(listed({AgentKind::claude, "bar-one"}));
    EXPECT_EQ(back, 0) << "leaving the page is the controller's";
    EXPECT_TRUE(inPanel.findChild<QWidget*>("sessionGone")->isVisibleTo(&inPanel));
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
    // The view's top-left corner: the card, its plate and its shadow grow out of it.
    EXPECT_EQ(look.anchor, QPointF(0, 0));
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

// Closed by Escape within its first moments (a key typed at once), the
// window goes before its entrance's steps: none of them runs on it after.
TEST_F(SessionDetailTest, AWindowClosedAsItOpensLeavesNothingToRunOnIt) {
    AppStore& s = open();
    addChat("window-brief");
    s.refresh();
    const Session* record = listed({AgentKind::claude, "window-brief"});
    ASSERT_TRUE(record);
    const size_t before = scheduler.pendingCount();
    auto window = std::make_unique<SessionWindowView>(services(s), record->id);
    window->show();
    scheduler.advance(0.1);  // its first steps run; the one that shows it whole at the latest waits
    window.reset();
    EXPECT_EQ(scheduler.pendingCount(), before) << "a step left to run on the closed window";
    scheduler.advance(1);
}

// On a laptop's screen at 150 % the chat's window is only as high as the
// screen lets it be: the card follows it, with the composer at its foot.
TEST_F(SessionDetailTest, AShorterWindowKeepsItsComposerInsideItsCard) {
    AppStore& s = open();
    addChat("short-one");
    s.refresh();
    const Session* record = listed({AgentKind::claude, "short-one"});
    ASSERT_TRUE(record);
    SessionWindowView window(services(s), record->id);
    window.resize(444, 478);
    window.show();
    scheduler.advance(1);
    auto* card = window.findChild<QWidget*>("sessionWindowCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->geometry(), QRect(12, 12, 420, 454));
    auto* composer = window.findChild<QWidget*>("composer");
    ASSERT_TRUE(composer && composer->isVisibleTo(&window));
    EXPECT_TRUE(card->rect().contains(QRect(composer->mapTo(card, QPoint(0, 0)), composer->size())));
    gate.setReduceMotion(true);  // the faces hold still for the picture
    EXPECT_TRUE(matchesGoldens(window, "chat", "session_window_short"));
}

// The one line a label draws, its runs in order, without the marks that
// only set the letters' direction.
QString drawnLine(QWidget& label, qreal ratio) {
    QString line;
    for (const DrawnText& run : drawnTexts(label, ratio))
        for (const QChar c : run.text)
            if (c.category() != QChar::Other_Format) line += c;
    return line;
}

// The texts a widget shows, its own labels and those of its children, as
// read: without the marks that only set the letters' direction.
QStringList shownTexts(QWidget& widget) {
    QStringList texts;
    for (auto* label : widget.findChildren<QLabel*>()) {
        QString text = label->text();
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        if (label->isVisibleTo(&widget) && !text.isEmpty()) texts << text;
    }
    return texts;
}

TEST_F(SessionDetailTest, OneTitleAndOneStatusLineHoweverOftenTheChatChanges) {
    AppStore& s = open();
    const SessionKey key = addChat("often");
    service->store().setTitle("Ship the release", key);
    s.refresh();
    const Session* record = listed(key);
    ASSERT_TRUE(record);
    SessionDetail page(services(s), record->id, true, false);
    page.resize(440, 490);
    page.show();
    const EventKind changes[] = {EventKind::turnFinished, EventKind::toolStarted, EventKind::turnFinished,
                                 EventKind::error, EventKind::toolStarted};
    for (EventKind kind : changes) {
        clock.advance(5);
        service->store().apply(serviceEvent(key, kind, clock.now(), "Step"));
        s.refresh();
        QCoreApplication::processEvents();
        auto* bar = page.findChild<QWidget*>("sessionBar");
        ASSERT_TRUE(bar);
        const QStringList texts = shownTexts(*bar);
        EXPECT_EQ(texts.count("Ship the release"), 1) << texts.join(" | ").toStdString();
        EXPECT_EQ(bar->findChildren<QWidget*>("chatTitle").size(), 1);
        EXPECT_EQ(bar->findChildren<QWidget*>("chatStatus").size(), 1);
    }
}

TEST_F(SessionDetailTest, AChatOnlyInHistoryShowsItsRecordReadOnly) {
    AppStore& s = open();
    const SessionKey key{AgentKind::antigravity, "past-one"};
    AgentEvent prompt = serviceEvent(key, EventKind::userPrompt, clock.now(), std::nullopt, "Fix the flaky login test");
    prompt.projectPath = "/home/u/shop";
    service->store().apply(prompt);
    service->store().apply(serviceEvent(key, EventKind::turnFinished, clock.now() + 60, std::nullopt, "Fixed it."));
    service->store().setTitle("Flaky login", key);
    service->store().apply(serviceEvent(key, EventKind::sessionEnded, clock.now() + 61));
    clock.advance(3600);
    s.refresh();
    ASSERT_FALSE(listed(key));
    auto past = std::find_if(s.history().begin(), s.history().end(), [&](const Session& chat) { return chat.key == key; });
    ASSERT_NE(past, s.history().end());

    SessionDetail page(services(s), past->id, true, false);
    page.resize(440, 490);
    page.show();
    QCoreApplication::processEvents();
    auto* bar = page.findChild<QWidget*>("sessionBar");
    ASSERT_TRUE(bar);
    const QStringList texts = shownTexts(*bar);
    EXPECT_TRUE(texts.contains("Flaky login")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("shop · Antigravity · 1h 0m"))) << texts.join(" | ").toStdString();
    // Its transcript, and nothing that cannot act on a chat the service has let go.
    QStringList said;
    for (const ChatRow& row : page.thread()->rows()) {
        if (const auto* user = row.as<ChatRow::User>()) said << "You: " + user->text;
        if (const auto* agent = row.as<ChatRow::Agent>()) said << agent->text;
    }
    EXPECT_EQ(said, (QStringList{"You: Fix the flaky login test", "Fixed it."}));
    EXPECT_FALSE(page.thread()->findChild<QWidget*>("emptyState"));
    EXPECT_FALSE(page.composer()->isVisibleTo(&page));
    for (const char* name : {"remove", "openApp", "end", "stop"}) {
        auto* control = page.findChild<QWidget*>(name);
        EXPECT_FALSE(control && control->isVisibleTo(&page)) << name;
    }
    EXPECT_TRUE(page.findChild<QWidget*>("copyChat"));
    EXPECT_TRUE(shownTexts(page).contains("Session ended")) << shownTexts(page).join(" | ").toStdString();

    // A chat neither list holds: the page says it has ended, and offers nothing.
    SessionDetail gone(services(s), UUID::random(), true, false);
    gone.resize(440, 490);
    gone.show();
    EXPECT_TRUE(shownTexts(gone).contains("Session ended"));
    EXPECT_TRUE(shownTexts(gone).contains("It's no longer running."));
    EXPECT_FALSE(gone.composer()->isVisibleTo(&gone));
    EXPECT_FALSE(gone.findChild<QWidget*>("sessionBar")->isVisibleTo(&gone));
}

TEST_F(SessionDetailTest, RemoveGoesBackOnceToWhereTheChatWasOpenedFrom) {
    AppStore& s = open();
    const SessionKey key = addChat("remove-me");
    s.refresh();
    ASSERT_TRUE(listed(key));
    const UUID id = listed(key)->id;
    auto owned = windowsOver(s);
    CursorWindows& windows = *owned;
    windows.open(CardKind::panel, Route::home());
    scheduler.advance(2);
    windows.navigate(Route::sessions(), true);
    windows.openSession(id);
    ASSERT_EQ(windows.route(), Route::session(id));
    std::unique_ptr<QWidget> page(panelChatPages({&s, &drafts, &scheduler, nullptr, nullptr, {}, nullptr, nullptr}, windows)(id, true, nullptr));
    page->resize(440, 490);
    page->show();
    // A second click confirms when Remove asks first.
    for (int click = 0; click < 2 && listed(key); ++click) {
        auto* remove = page->findChild<QAbstractButton*>("remove");
        ASSERT_TRUE(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
    }
    EXPECT_FALSE(listed(key));
    EXPECT_EQ(windows.route(), Route::sessions());
}

// A folder named right to left neither turns the line round nor takes the
// agent's name with it: drawn as the bar shows it, at each ratio, the folder
// stands first and is what gets cut, "Claude Code" and the age follow whole.
TEST_F(SessionDetailTest, ARightToLeftFolderGivesWayAndTheAgentStaysWhole) {
    AppStore& s = open();
    AgentEvent event = serviceEvent({AgentKind::claude, "rtl-one"}, EventKind::toolFinished, clock.now(), "Read a.ts");
    event.projectPath = "/home/u/\u0645\u0634\u0631\u0648\u0639 \u062a\u062c\u0631\u064a\u0628\u064a \u0637\u0648\u064a\u0644";
    event.toolName = "Read";
    service->store().apply(event);
    s.refresh();
    const Session* record = listed({AgentKind::claude, "rtl-one"});
    ASSERT_TRUE(record);
    SessionDetail page(services(s), record->id, true, false);
    page.show();
    auto* line = page.findChild<QLabel*>("chatLine");
    ASSERT_TRUE(line);
    // The panel's width, and a chat's window on a laptop's screen at 150 %.
    for (const int width : {440, 420}) {
        page.resize(width, 490);
        QCoreApplication::processEvents();
        EXPECT_TRUE(line->text().contains(u'\u2026')) << width;
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const auto shown = drawnTexts(*line, ratio);
            std::optional<QRectF> folder, agent;
            for (const DrawnText& run : shown) {
                if (run.text.contains(QStringLiteral("Claude Code · now"))) agent = run.box;
                if (run.text.contains(QChar(0x0645)) || run.text.contains(QChar(0x062a))) folder = folder ? folder->united(run.box) : run.box;
            }
            ASSERT_TRUE(agent) << width << " at " << ratio << ": the agent's name and the age whole";
            ASSERT_TRUE(folder) << width << " at " << ratio;
            EXPECT_LE(folder->right(), agent->left() + 1) << width << " at " << ratio << ": the folder first";
            EXPECT_LE(agent->right(), line->width() + 0.5) << width << " at " << ratio;
        }
    }
}

TEST_F(SessionDetailTest, TheTopBarSaysWhatThePartSays) {
    AppStore& s = open();
    const SessionKey key = addChat("bar-two");
    // Claude Code's rate limits, as its status line leaves them: the meter shows once read.
    quillaro::testing::writeTextFile(paths.claudeLimitsFile(), R"({"at":)" + std::to_string(clock.now() + 4500) +
                                                                   R"(,"rate_limits":{"five_hour":{"used_percentage":40}}})");
    clock.advance(75 * 60);
    service->store().apply(serviceEvent(key, EventKind::toolStarted, clock.now(), "Edit a.ts"));
    s.refresh();
    ASSERT_TRUE(listed(key));
    SessionDetail page(services(s), listed(key)->id, true, false);
    page.resize(440, 490);
    page.show();
    auto* bar = page.findChild<QWidget*>("sessionBar");
    ASSERT_TRUE(bar);
    // The whole line; where the bar is narrow (a window of 420 points) the
    // project gives way, here whole, and the agent and the age stay whole;
    // narrower still, the agent gives way too, and the age stays.
    auto* line = page.findChild<QLabel*>("chatLine");
    ASSERT_TRUE(line);
    const QString whole = QStringLiteral("bar-two · Claude Code · 1h 15m");
    EXPECT_EQ(line->accessibleName(), whole);
    for (const int width : {420, 380}) {
        page.resize(width, 490);
        QCoreApplication::processEvents();
        const QString drawn = drawnLine(*line, 1);
        if (width == 420) EXPECT_EQ(drawn, QStringLiteral("Claude Code · 1h 15m"));
        else EXPECT_TRUE(drawn.startsWith(QStringLiteral("Cl")) && drawn.endsWith(QStringLiteral("… · 1h 15m"))) << drawn.toStdString();
        for (const DrawnText& run : drawnTexts(*line, 1)) EXPECT_LE(run.box.right(), line->width() + 0.5) << width;
    }
    page.resize(440, 490);
    // The usage bar takes the pointer, so its tooltip shows.
    ASSERT_TRUE(eventually([&] { return page.findChild<QWidget*>("chatUsage")->isVisibleTo(&page); }));
    auto* usageBar = page.findChild<QWidget*>("chatUsage");
    EXPECT_EQ(page.childAt(usageBar->mapTo(&page, QPoint(usageBar->width() / 2, 0))), usageBar);
    auto* status = page.findChild<StatusLabel*>("chatStatus");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->pulsing() || gate.reduceMotion());
    auto* face = page.findChild<Mascot*>("chatFace");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->size(), QSize(36, 36));
    EXPECT_EQ(face->mood(), MascotMood::watching);
    EXPECT_EQ(page.findChild<QWidget*>("openApp")->toolTip(), "Open session in Claude Code");
    EXPECT_EQ(page.findChild<QWidget*>("remove")->toolTip(), "Remove this chat from Quillaro");
    EXPECT_EQ(page.findChild<QWidget*>("end")->toolTip(), "Turn this session off completely");
    // The actions share one capsule.
    auto* actions = page.findChild<QWidget*>("chatActions");
    ASSERT_TRUE(actions);
    for (const char* name : {"end", "copyChat", "remove", "openApp"})
        EXPECT_EQ(page.findChild<QWidget*>(name)->parentWidget(), actions) << name;
    // Shown, the page has the usage read again: the meter comes with its tooltip.
    auto* meter = page.findChild<QWidget*>("chatUsage");
    ASSERT_TRUE(meter);
    EXPECT_TRUE(eventually([&] { return meter->isVisibleTo(&page); }));
    EXPECT_TRUE(meter->toolTip().startsWith("Claude Code · 40% of the")) << meter->toolTip().toStdString();
    EXPECT_EQ(meter->width(), 72);
    // It ends the title's row, clear of the status's word: a coloured bar
    // under a word reads as a spelling mark.
    const QRect shown = QRect(meter->mapTo(&page, QPoint(0, 0)), meter->size());
    const QRect word = QRect(status->mapTo(&page, QPoint(0, 0)), status->size());
    const QRect title = QRect(page.findChild<QWidget*>("chatTitle")->mapTo(&page, QPoint(0, 0)),
                              page.findChild<QWidget*>("chatTitle")->size());
    EXPECT_LT(shown.bottom(), word.top());
    EXPECT_GT(shown.left(), title.right());
    EXPECT_NEAR(shown.center().y(), title.center().y(), 1);
    // In the panel the header is no handle; in a chat's window it is, under a grab bar.
    EXPECT_TRUE(page.findChild<QWidget*>("chatHeader")->toolTip().isEmpty());
    EXPECT_FALSE(page.findChild<QWidget*>("grabBar"));
    SessionWindowView window(services(s), listed(key)->id);
    window.show();
    auto* header = window.findChild<QWidget*>("chatHeader");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->toolTip(), "Hold here and drag to move this window");
    EXPECT_EQ(header->cursor().shape(), Qt::OpenHandCursor);
    auto* grab = window.findChild<QWidget*>("grabBar");
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->size(), QSize(34, 4));
    EXPECT_EQ(grab->y(), 4);
    EXPECT_EQ(grab->geometry().center().x(), grab->parentWidget()->width() / 2 - 1);
}

// Beside a long status, and beside Stop, the status line keeps the agent
// and the age whole: the folder gives way, down to one letter, and goes
// whole (with the " · " that joins it) where not even that fits. In a
// chat's own window and in the panel, drawn at each ratio: the demo's chats
// asking for permission and waiting for a reply, and a folder named in French.
TEST_F(SessionDetailTest, BesideALongStatusTheAgentAndTheAgeStayWhole) {
    defaults.setBool("demoSessions", true);
    AppStore& s = open(true, true);
    const SessionKey french = addChat("ete");
    AgentEvent started = serviceEvent(french, EventKind::toolStarted, clock.now(), "Edit a.ts");
    started.projectPath = "/home/u/été 2026";
    service->store().apply(started);
    s.refresh();
    struct Chat {
        QString project;
        QString end;  // the agent and the age
    };
    const Chat chats[] = {{"api", "Codex · 4m"}, {"web", "Cursor · 18m"}, {"été 2026", "Claude Code · now"}};
    gate.setReduceMotion(true);  // the faces hold still for the pictures
    for (const Chat& chat : chats) {
        const auto found = std::find_if(s.sessions().begin(), s.sessions().end(),
                                        [&](const Session& c) { return c.project == chat.project; });
        ASSERT_NE(found, s.sessions().end()) << chat.project.toStdString();
        const UUID id = found->id;
        SessionWindowView window(services(s), id);
        window.resize(SessionWindowView::windowSize);
        SessionDetail page(services(s), id, true, false);
        page.resize(440, 540);
        for (QWidget* shown : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&page)}) {
            SCOPED_TRACE(chat.project.toStdString() + (shown == &window ? " in its window" : " in the panel"));
            shown->show();
            QCoreApplication::processEvents();
            auto* line = shown->findChild<QLabel*>("chatLine");
            ASSERT_TRUE(line);
            for (const qreal ratio : {1.0, 2.0}) {
                const QString drawn = drawnLine(*line, ratio);
                ASSERT_TRUE(drawn.endsWith(chat.end)) << ratio << ": " << drawn.toStdString();
                for (const DrawnText& run : drawnTexts(*line, ratio))
                    EXPECT_LE(run.box.right(), line->width() + 0.5) << ratio << ": " << run.text.toStdString();
                // The folder, if any of it shows, keeps a letter before its "…".
                const QString folder = drawn.chopped(chat.end.size());
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(folder.endsWith(QStringLiteral(" · "))) << folder.toStdString();
                    EXPECT_TRUE(folder.at(0).isLetterOrNumber()) << folder.toStdString();
                }
            }
            shown->hide();
        }
        if (chat.project == QStringLiteral("api")) {
            window.show();
            scheduler.advance(0);
            scheduler.advance(1);  // the card has grown in
            EXPECT_TRUE(matchesGoldens(window, "chat", "session_window_asking"));
        }
    }
}

TEST_F(SessionDetailTest, AChatsWindowFadesItsCardOutAsItCloses) {
    AppStore& s = open();
    const SessionKey key = addChat("window-two");
    s.refresh();
    ASSERT_TRUE(listed(key));
    const UUID id = listed(key)->id;
    CursorWindows::Views views;
    views.session = sessionWindowViews({&s, &drafts, &scheduler, nullptr, nullptr, QString(), &gate, &clock});
    auto owned = windowsOver(s, std::move(views));
    CursorWindows& windows = *owned;
    windows.openSessionWindow(id, QRectF(200, 200, 0, 0));
    QWidget* window = windows.sessionWindow(id);
    ASSERT_TRUE(window);
    auto* view = window->findChild<SessionWindowView*>();
    ASSERT_TRUE(view);
    scheduler.advance(0);
    scheduler.advance(1);
    ASSERT_TRUE(view->cardLook().identity());

    // Its own fade, for a desktop where no compositor fades the window.
    windows.closeSessionWindow(id);
    const double seconds = ChatMotion::windowExit(0.14).duration();
    EXPECT_NEAR(seconds, 0.14, 1e-9);
    scheduler.advance(0.07);
    EXPECT_NEAR(view->cardLook().opacity, 1 - ChatMotion::windowExit(0.14).progress(0.07), 1e-5);
    EXPECT_EQ(view->cardLook().scale, 1);
    EXPECT_TRUE(view->findChild<QWidget*>("sessionWindowStage")->graphicsEffect());
    scheduler.advance(0.06);
    EXPECT_NEAR(view->cardLook().opacity, 1 - ChatMotion::windowExit(0.14).progress(0.13), 1e-5);
    EXPECT_LT(view->cardLook().opacity, 0.05);
}

// Claude Code's real PermissionRequest as chat `chat`'s, run by quillaro-hook
// and held; the helper, to end it early.
std::shared_ptr<ChildProcess> heldPermission(const QuillaroPaths& paths, const std::string& chat,
                                              const std::string& command) {
    auto payload = JSONValue::parseData(quillaro::testing::readTextFile(
        std::filesystem::path(QV_FIXTURES_DIR) / "agents/claude/PermissionRequest.json"));
    payload->set("session_id", JSONValue::string(chat));
    payload->get("tool_input")->set("command", JSONValue::string(command));
    auto child = std::make_shared<ChildProcess>(
        std::vector<std::string>{std::string(QV_BIN_DIR) + "/quillaro-hook", "--agent", "claude", "--event",
                                 "PermissionRequest"},
        std::map<std::string, std::string>{{"QUILLARO_HOME", paths.home().string()}});
    EXPECT_TRUE(child->started());
    child->send(payload->compact());
    child->closeInput();
    return child;
}

// The status's word is never cut: beside it the folder gives way first,
// then the agent. The two longest words, on Claude Code's chats held by the
// helper (one asking for permission, one waiting for a reply) and on the
// demo's Codex chat asking, with Stop beside its End: in the panel and in a
// chat's own window, with End armed and not, drawn at each ratio.
TEST_F(SessionDetailTest, TheStatusWordStaysWholeWhereverTheChatShows) {
    defaults.setBool("demoSessions", true);
    AppStore& s = open(true, true);
    gate.setReduceMotion(true);
    auto asking = heldPermission(paths, "status-asks", "npm test");
    auto waiting = heldStop("status-waits");
    ASSERT_TRUE(waitFor("status-asks", SessionStatus::needsPermission));
    ASSERT_TRUE(waitFor("status-waits", SessionStatus::waitingReply));
    std::vector<UUID> chats{listed({AgentKind::claude, "status-asks"})->id, listed({AgentKind::claude, "status-waits"})->id};
    for (const Session& chat : s.sessions())
        if (chat.project == QStringLiteral("api")) chats.push_back(chat.id);
    ASSERT_EQ(chats.size(), 3u);
    for (const UUID& id : chats) {
        const std::optional<Session> chat = s.session(id);
        ASSERT_TRUE(chat);
        const QString word = statusLabel(chat->status);
        SessionWindowView window(services(s), id);
        window.resize(SessionWindowView::windowSize);
        SessionDetail page(services(s), id, true, false);
        page.resize(WindowPlacement::panelSize.toSize());
        for (QWidget* shown : {static_cast<QWidget*>(&page), static_cast<QWidget*>(&window)}) {
            shown->show();
            for (const bool armed : {false, true}) {
                SCOPED_TRACE(displayName(chat->agent).toStdString() + " " + word.toStdString() +
                             (shown == &window ? " in its window" : " in the panel") + (armed ? ", End armed" : ""));
                auto* end = shown->findChild<ConfirmPill*>("end");
                if (armed) QTest::mouseClick(end, Qt::LeftButton);
                scheduler.advance(1);  // the pill has sprung open, as wide as its question
                ASSERT_EQ(end->armed(), armed);
                ASSERT_TRUE(QTest::qWaitFor([&] { return end->width() == end->sizeHint().width(); }, 5000));
                QCoreApplication::processEvents();
                auto* status = shown->findChild<StatusLabel*>("chatStatus");
                auto* line = shown->findChild<QLabel*>("chatLine");
                ASSERT_TRUE(status && line);
                EXPECT_LE(status->mapTo(shown, QPoint(status->width(), 0)).x(), line->mapTo(shown, QPoint(0, 0)).x());
                for (const qreal ratio : {1.0, 2.0}) {
                    const auto drawn = drawnTexts(*status, ratio);
                    ASSERT_EQ(drawn.size(), 1u) << ratio;
                    EXPECT_EQ(drawn.front().text, word) << ratio;
                    EXPECT_LE(drawn.front().box.right(), status->width() + 0.5) << ratio << ": the word whole";
                    for (const DrawnText& run : drawnTexts(*line, ratio))
                        EXPECT_LE(run.box.right(), line->width() + 0.5) << ratio << ": " << run.text.toStdString();
                }
            }
            shown->hide();
        }
    }
    // The helper waiting for a reply gets one, and leaves.
    s.reply(chats[1], QStringLiteral("Thanks"));
    EXPECT_FALSE(waiting.get().empty());
}

// Allow in the panel's chat answers the held helper and the chat says so
// under its thread; an Allow given just after the helper went (the agent's
// time-out, the agent quit) is refused there, never recorded as given.
TEST_F(SessionDetailTest, AllowInThePanelsChatLeavesAReceiptThatSaysWhatHappened) {
    AppStore& s = open();
    auto owned = windowsOver(s);
    CursorWindows& windows = *owned;
    const SessionKey key{AgentKind::claude, "receipts"};
    auto answered = heldPermission(paths, key.id, "npm test");
    ASSERT_TRUE(eventually([&] { return listed(key) && listed(key)->status == SessionStatus::needsPermission; }));
    std::unique_ptr<QWidget> page(panelChatPages({&s, &drafts, &scheduler, nullptr, nullptr, {}, &gate, nullptr},
                                                 windows)(listed(key)->id, true, nullptr));
    page->resize(440, 490);
    page->show();
    // The card's Allow once the chat's request is held and shows.
    auto allowButton = [&] {
        QAbstractButton* allow = nullptr;
        EXPECT_TRUE(eventually([&] {
            return !service->pendingRequests().empty() && listed(key)->status == SessionStatus::needsPermission &&
                   (allow = page->findChild<QAbstractButton*>("allow")) && allow->isVisibleTo(page.get());
        }));
        return allow;
    };
    // The receipt under the thread, once it reads `text`.
    auto receiptShows = [&](const QString& text) -> Receipt* {
        Receipt* shown = nullptr;
        eventually([&] {
            // Receipt has no meta-object of its own: found by its name.
            shown = dynamic_cast<Receipt*>(page->findChild<QWidget*>("receipt"));
            return shown && shown->isVisibleTo(page.get()) && shown->accessibleName() == text;
        });
        return shown && shown->accessibleName() == text ? shown : nullptr;
    };

    QAbstractButton* allow = allowButton();
    ASSERT_TRUE(allow);
    QTest::mouseClick(allow, Qt::LeftButton);
    EXPECT_EQ(answered->readToEnd(30),
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    Receipt* allowed = receiptShows("Allowed · Claude Code is continuing");
    ASSERT_TRUE(allowed) << "no receipt under the chat";
    EXPECT_FALSE(allowed->bad());

    auto gone = heldPermission(paths, key.id, "npm run lint");
    allow = allowButton();
    ASSERT_TRUE(allow);
    gone->signal(SIGKILL);
    gone->exitCode();
    QTest::mouseClick(allow, Qt::LeftButton);
    Receipt* refused = receiptShows("That request had already closed · Claude Code didn't get your answer");
    ASSERT_TRUE(refused) << "the receipt does not say the answer went nowhere";
    EXPECT_TRUE(refused->bad());
    ASSERT_TRUE(eventually([&] { return service->pendingRequests().empty(); }));
    const auto timeline = service->store().session(key)->timeline;
    EXPECT_EQ(timeline.back().text(), "Claude Code stopped waiting for an answer");
    EXPECT_EQ(std::count_if(timeline.begin(), timeline.end(),
                            [](const TimelineItem& item) { return item.text().starts_with("You allowed"); }),
              1);
}

// A reply to a finished chat runs Claude Code's own tool, which is asked
// first whether it is signed in: a slow answer never holds the GUI thread.
// The stand-in tool answers "auth status" once the test lets it (or after
// three seconds), and writes down the arguments of any other run.
TEST_F(SessionDetailTest, AReplyToAFinishedChatLeavesTheWindowsFreeWhileTheToolIsAsked) {
    const std::string id = UUID::random().uuidString();
    const SessionKey key{AgentKind::claude, id};
    addChat(id);
    service->store().apply(serviceEvent(key, EventKind::turnFinished, clock.now(), "Finished the turn"));
    AppStore& s = open();
    ASSERT_TRUE(eventually([&] { return listed(key) && listed(key)->status == SessionStatus::finished; }));
    auto owned = windowsOver(s);
    std::unique_ptr<QWidget> page(panelChatPages({&s, &drafts, &scheduler, nullptr, nullptr, {}, &gate, nullptr},
                                                 *owned)(listed(key)->id, true, nullptr));
    page->resize(440, 490);
    page->show();
    auto* detail = dynamic_cast<SessionDetail*>(page.get());
    ASSERT_TRUE(detail);
    WrappingField* field = detail->composer()->field();
    auto send = [&](const char* text) {
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::mouseClick(detail->composer()->findChild<QAbstractButton*>("send"), Qt::LeftButton);
    };
    auto noticeReads = [&](const QString& text) {
        return eventually([&] { return owned->notices().current() && owned->notices().current()->text == text; });
    };

    // With no tool to continue it, the text and the file come back into the
    // box, where the next key typed goes on from them, and into the draft.
    const std::filesystem::path file = paths.home() / "notes.txt";
    quillaro::testing::writeTextFile(file, "notes");
    const QStringList files{QString::fromStdString(file.string())};
    detail->composer()->state().attach(files);
    send("Try it once more");
    EXPECT_TRUE(noticeReads("Couldn't find Claude Code on this computer to continue the chat."));
    ASSERT_TRUE(eventually([&] { return field->toPlainText() == "Try it once more"; })) << field->toPlainText().toStdString();
    EXPECT_EQ(detail->composer()->state().files(), files);
    QTest::keyClicks(field, "!");
    EXPECT_EQ(detail->composer()->state().text(), "Try it once more!");
    const auto kept = drafts.draft(DraftStore::chatKey(key));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, "Try it once more!");
    EXPECT_EQ(kept->files, files);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    detail->composer()->state().detach(files.front());
    ASSERT_EQ(detail->composer()->state().text(), "");
    ASSERT_FALSE(drafts.draft(DraftStore::chatKey(key)));

    const std::filesystem::path tool = paths.home() / ".claude/local/claude";
    std::filesystem::create_directories(tool.parent_path());
    quillaro::testing::writeTextFile(tool, R"(#!/bin/sh
here=$(dirname "$0")
if [ "$1" = auth ]; then
    i=0
    while [ ! -e "$here/release" ] && [ $i -lt 60 ]; do sleep 0.05; i=$((i + 1)); done
    : > "$here/answered"
    echo '{"loggedIn": true}'
    exit 0
fi
printf '%s\n' "$@" > "$here/ran"
)");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    send("Carry on with the tests");
    EXPECT_FALSE(std::filesystem::exists(tool.parent_path() / "answered")) << "the GUI thread waited for the tool";
    EXPECT_EQ(detail->composer()->state().text(), "");
    EXPECT_EQ(owned->notices().current()->text, "Sending to Claude Code…");

    quillaro::testing::writeTextFile(tool.parent_path() / "release", "");
    EXPECT_TRUE(eventually([&] {
        return std::filesystem::exists(tool.parent_path() / "ran") &&
               quillaro::testing::readTextFile(tool.parent_path() / "ran") ==
                   "-p\n--resume\n" + id + "\n--\nCarry on with the tests\n";
    }));
    EXPECT_TRUE(eventually([&] { return service->store().session(key)->timeline.back().text() == "You replied"; }));
    EXPECT_TRUE(noticeReads("Sending to Claude Code…"));
}

}  // namespace
}  // namespace quillaro::app
