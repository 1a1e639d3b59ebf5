/*
 * Fills the core's store with chats, moves a manual clock and reads what AppStore lists. Its lists
 * are remade in three ways here: by a direct refresh, by a timer every twenty seconds, and by a
 * core change, which is taken up only when the GUI thread's event loop runs. Several tests use
 * processQuestions, the number of looks at agent processes, as the measure of how many records
 * were made again. The last tests turn to the demo chats, with and without a back end.
 */
#include "app/store/app_store.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/base/first_frame_gate.h"
#include "app/store/demo_sessions.h"
#include "store_fixture.h"

namespace quillaro::app {
namespace {

// Notes each paint in the caller's log, so that drawing and refreshing can be put in order from
// one list. The log is held by reference and must outlive the widget.
class CountedPaints : public QWidget {
public:
    explicit CountedPaints(std::vector<std::string>& log) : log_(log) {}

protected:
    void paintEvent(QPaintEvent*) override { log_.push_back("painted"); }

private:
    std::vector<std::string>& log_;
};

// Keeps the list's order, so one comparison checks both which chats are there and how they are
// sorted.
std::vector<QString> titles(const std::vector<Session>& chats) {
    std::vector<QString> list;
    for (const Session& chat : chats) list.push_back(chat.title);
    return list;
}

TEST_F(StoreTest, ListsLiveAndPastChats) {
    addChat("older");
    clock.advance(30);
    const SessionKey ended = addChat("ended");
    service->store().apply(serviceEvent(ended, EventKind::sessionEnded, clock.now()));
    clock.advance(30);
    addChat("working");

    AppStore& s = open();
    EXPECT_EQ(titles(s.sessions()), (std::vector<QString>{"working", "ended", "older"}));
    EXPECT_EQ(titles(s.history()), (std::vector<QString>{"ended"}));
    EXPECT_EQ(titles(s.active()), (std::vector<QString>{"working", "older"}));

    // Ten minutes after its last step "older" is idle: a past chat too. The
    // ended chat leaves the live list 600 s after it ended.
    clock.advance(599 - 30);
    // The chats began at 0, 30 and 60 s, and it is now 60 + 569 = 629 s: "older" has been quiet
    // for 629 s, "ended" has been over for 599 s and "working" has been quiet for 569 s.
    s.refresh();
    EXPECT_EQ(titles(s.sessions()), (std::vector<QString>{"working", "ended", "older"}));
    EXPECT_EQ(titles(s.history()), (std::vector<QString>{"ended", "older"}));
    clock.advance(2);
    // At 631 s "ended" has been over for 601 s and drops out of the live list.
    s.refresh();
    EXPECT_EQ(titles(s.sessions()), (std::vector<QString>{"working", "older"}));
    EXPECT_EQ(titles(s.recent()), (std::vector<QString>{"older"}));
    clock.advance(30);
    // At 661 s "working" has been quiet for 601 s, so it counts as past too, while "ended" is
    // still kept in the history.
    s.refresh();
    EXPECT_EQ(titles(s.history()), (std::vector<QString>{"working", "ended", "older"}));

    // A chat only in the history is not found by its id.
    const UUID endedId = s.history()[1].id;
    EXPECT_EQ(s.session(endedId), std::nullopt);
    EXPECT_EQ(s.stop(endedId), StopResult::noProcess);
    EXPECT_EQ(s.reply(endedId, "hi"), ReplyResult::cannotContinue("That chat isn't available."));
}

TEST_F(StoreTest, IdsStayWhileTheListsChange) {
    const SessionKey a = addChat("a");
    AppStore& s = open();
    const UUID id = listed(a)->id;
    clock.advance(5);
    // "b" is newer and goes to the front of the list, so an id tied to a place in the list would
    // pass from one chat to the other here.
    addChat("b");
    s.refresh();
    EXPECT_EQ(listed(a)->id, id);
    EXPECT_NE(listed({AgentKind::claude, "b"})->id, id);
    EXPECT_EQ(s.session(id)->key, a);
}

TEST_F(StoreTest, PublishesOnlyWhatChanged) {
    addChat("a");
    AppStore& s = open();
    // The spies are attached after the store is opened, so whatever opening publishes is not
    // counted.
    QSignalSpy sessions(&s, &AppStore::sessionsChanged), history(&s, &AppStore::historyChanged),
        changed(&s, &AppStore::changed);
    // The clock stands still, so both refreshes make lists equal to the ones already held and no
    // signal goes out.
    s.refresh();
    s.refresh();
    EXPECT_EQ(sessions.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    // As time passes the chat's quiet time changes.
    clock.advance(1);
    s.refresh();
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(StoreTest, CoreChangesFromOtherThreadsMakeOneRefresh) {
    const SessionKey key = addChat("busy");
    // With a process id on record, making this chat's record asks about that process, which is
    // what lets processQuestions count refreshes.
    service->store().setAgentPid(4242, key);
    AppStore& s = open();
    processQuestions = 0;
    std::thread agent([&] {
        for (int i = 0; i < 50; ++i) {
            AgentEvent event = serviceEvent(key, EventKind::toolFinished, clock.now(), "step " + std::to_string(i));
            event.toolName = "Bash";
            service->store().apply(event);
        }
    });
    // The GUI thread handles no events until the agent thread is done, so all 50 changes are
    // waiting together when the loop first runs.
    agent.join();
    ASSERT_TRUE(eventually([&] { return processQuestions > 0; }));
    // Gives a second queued refresh, if there were one, its chance to run before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(processQuestions, 1);
    EXPECT_EQ(s.session(listed(key)->id)->timeline.front().title, "step 49");
    // The 50 steps and the one entry the chat had before them; the newest is in front.
    EXPECT_EQ(s.session(listed(key)->id)->timeline.size(), 51u);
}

// The lists' records hold no timeline (hundreds of chats' entries would
// take tens of MiB); the chat asked for carries its own, and a change to
// its entries alone is still published.
TEST_F(StoreTest, OnlyTheChatAskedForCarriesItsTimeline) {
    const SessionKey key = addChat("busy");
    AppStore& s = open();
    EXPECT_TRUE(listed(key)->timeline.empty());
    QSignalSpy sessions(&s, &AppStore::sessionsChanged);
    AgentEvent event = serviceEvent(key, EventKind::toolFinished, clock.now(), "Ran the linter");
    event.toolName = "Bash";
    service->store().apply(event);
    // Called directly, as no event loop turn comes between the change and the checks.
    s.refreshChanged();
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_TRUE(listed(key)->timeline.empty());
    EXPECT_EQ(s.session(listed(key)->id)->timeline.front().title, "Ran the linter");
}

TEST_F(StoreTest, WorkQueuedAfterACoreChangeGoesBeforeItsRefresh) {
    // As the service raises an alert: the change first, then the alert's
    // delivery queued on the GUI thread, either before the GUI thread takes
    // up the change or a moment after it has (waiting in its event loop, it
    // takes up the change at once, while the core is still at work).
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "GUI thread waiting for events" : "both queued");
        AppStore& s = open();
        std::vector<std::string> order;
        QEventLoop loop;
        // Should one of the two notes never come, the loop still ends after 20 s and the order
        // check fails instead of the test hanging.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        const auto note = [&](const char* what) {
            order.push_back(what);
            if (order.size() == 2) loop.quit();
        };
        QObject::connect(&s, &AppStore::sessionsChanged, [&] { note("refresh"); });
        std::thread agent([&, waiting] {
            // Each pass adds a chat under a new name, so the list changes and is published in
            // both.
            addChat(waiting ? "asks later" : "asks");
            if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QMetaObject::invokeMethod(qApp, [&] { note("alert"); }, Qt::QueuedConnection);
        });
        // Joined before the loop starts, the thread has queued the change and the alert already.
        // In the other pass the join must come after the loop, which has to be waiting while the
        // thread works.
        if (!waiting) agent.join();
        loop.exec();
        if (waiting) agent.join();
        EXPECT_EQ(order, (std::vector<std::string>{"alert", "refresh"}));
    }
}

// An alert's window shown with the change draws its first frame before the
// lists are made again (the refresh and every view following it).
TEST_F(StoreTest, ARefreshWaitsForTheFirstFrameOfAWindowJustShown) {
    AppStore& s = open();
    std::vector<std::string> order;
    CountedPaints alert(order);
    QObject::connect(&s, &AppStore::sessionsChanged, [&] { order.push_back("refresh"); });
    std::thread agent([&] {
        addChat("asks");
        QMetaObject::invokeMethod(qApp, [&] {
            alert.resize(40, 40);
            alert.show();
            // windowHandle() is null until the widget has a native window, which show() creates,
            // so the gate can be told of the window only after that call.
            FirstFrameGate::shared().expect(alert.windowHandle());
        }, Qt::QueuedConnection);
    });
    agent.join();
    ASSERT_TRUE(eventually([&] { return std::count(order.begin(), order.end(), "refresh") == 1; }));
    // Only the first entry is compared, since a window may be painted more than once.
    EXPECT_EQ(order.front(), "painted");
}

TEST_F(StoreTest, ACoreChangeRemakesOnlyTheChatsThatChanged) {
    const SessionKey quiet = addChat("quiet"), busy = addChat("busy");
    service->store().setAgentPid(4241, quiet);
    service->store().setAgentPid(4242, busy);
    AppStore& s = open();
    // The 90 s pass without a refresh, so a record's quietSeconds will tell whether it was made
    // before or after them.
    clock.advance(90);
    processQuestions = 0;
    std::thread agent([&] {
        AgentEvent event = serviceEvent(busy, EventKind::toolFinished, clock.now(), "Ran the tests");
        event.toolName = "Bash";
        service->store().apply(event);
    });
    agent.join();
    ASSERT_TRUE(eventually([&] { return s.session(listed(busy)->id)->timeline.front().title == "Ran the tests"; }));
    // Only the changed chat's record was made again (one look at the processes).
    EXPECT_EQ(processQuestions, 1);
    // Both read 0, for different reasons: "busy" was made again and its last step is from this
    // very moment, while "quiet" still has the record made before the 90 s.
    EXPECT_EQ(listed(busy)->quietSeconds, 0);
    EXPECT_EQ(listed(quiet)->quietSeconds, 0);
    // A full refresh makes every record again.
    s.refresh();
    // One look from the change before, and one for each of the two chats now.
    EXPECT_EQ(processQuestions, 3);
    EXPECT_EQ(listed(quiet)->quietSeconds, 90);
    // The view ids stay whichever way a record was made.
    EXPECT_EQ(s.session(listed(quiet)->id)->key, quiet);
}

TEST_F(StoreTest, RefreshesEveryTwentySeconds) {
    const SessionKey key = addChat("a");
    service->store().setAgentPid(4242, key);
    open();
    processQuestions = 0;
    scheduler.advance(19.9);
    EXPECT_EQ(processQuestions, 0);
    scheduler.advance(0.1);
    // 19.9 + 0.1 is the first tick, at 20 s. The 40 s further down hold the ticks at 40 and 60 s,
    // which brings the count to 3.
    EXPECT_EQ(processQuestions, 1);
    // Advancing the scheduler moves the clock as well, so the chat has been quiet for the same 20
    // s.
    EXPECT_EQ(listed(key)->quietSeconds, 20);
    scheduler.advance(40);
    EXPECT_EQ(processQuestions, 3);
    // Once the store is gone nothing of it is left to run.
    store.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(20);
    EXPECT_EQ(processQuestions, 3);
}

TEST_F(StoreTest, DemoModeNeedsTheSwitchAndFollowsTheLiveChats) {
    defaults.setBool("demoSessions", true);
    // The saved setting is on, yet with the second argument false the store stays out of demo
    // mode.
    EXPECT_FALSE(open(true, false).demoMode());

    const SessionKey live = addChat("live");
    AppStore& s = open(true, true);
    ASSERT_TRUE(s.demoMode());
    // The one live chat, which comes first, and the six demo chats after it.
    ASSERT_EQ(s.sessions().size(), 7u);
    EXPECT_EQ(s.sessions()[0].key, live);
    // Three demo chats count as recent below, but none of them enters the history.
    EXPECT_EQ(titles(s.history()), std::vector<QString>{});
    EXPECT_EQ(titles(s.needsYou()), (std::vector<QString>{"Add rate limiting", "Pricing page"}));
    EXPECT_EQ(titles(s.active()), (std::vector<QString>{"live", "Refactoring the store"}));
    EXPECT_EQ(titles(s.recent()), (std::vector<QString>{"Update API reference", "Fix CI pipeline", "Onboarding copy"}));

    // Unlike the plain assignment further down, this also saves the setting and remakes the list:
    // the six demo chats go at once and the live one stays.
    s.toggleDemo();
    EXPECT_FALSE(s.demoMode());
    EXPECT_FALSE(defaults.boolValue("demoSessions"));
    EXPECT_EQ(s.sessions().size(), 1u);

    // A plain assignment only publishes.
    s.setDemoMode(true);
    EXPECT_EQ(s.sessions().size(), 1u);
    EXPECT_FALSE(defaults.boolValue("demoSessions"));
}

TEST_F(StoreTest, WithoutABackEndTheSixDemoChatsAreListed) {
    AppStore& s = open(false);
    ASSERT_EQ(s.sessions().size(), 6u);
    EXPECT_EQ(s.sessions(), demoSessions());
    EXPECT_EQ(s.sessions()[0].elapsed(), "4m");
    EXPECT_EQ(s.sessions()[5].elapsed(), "1h 35m");
    EXPECT_EQ(s.sessions()[0].lastActiveText(), "now");
    EXPECT_EQ(s.sessions()[1].tint, demoTints()[2]);
    EXPECT_TRUE(s.history().empty());

    // Every action that needs the core does nothing or says the chat is gone.
    bool failed = false;
    // The callback has to run before setConnection returns, as its result is checked on the next
    // line.
    s.agents().setConnection(Agent::claude, ConnectionState::connected, [&](bool ok) { failed = !ok; });
    EXPECT_TRUE(failed);
    QString why;
    EXPECT_FALSE(s.startChat(Agent::claude, "/tmp", "Hi", [&](const QString& text) { why = text; }));
    EXPECT_EQ(why, "Starting chats needs a connected agent.");
    EXPECT_EQ(s.reply(UUID::random(), "hello"), ReplyResult::cannotContinue("That chat isn't available."));
    // Ending a demo chat does not answer that the chat is gone: it is listed, and only its entry
    // here can be ended.
    EXPECT_EQ(s.end(s.sessions()[2].id), EndResult::endedHereOnly);
}

TEST_F(StoreTest, DemoChatsChangeOnlyInMemory) {
    defaults.setBool("demoSessions", true);
    AppStore& s = open(true, true);
    // The ids are taken while the places are known; every later step looks the chats up by id,
    // since removing one shifts the places.
    const UUID permission = s.sessions()[0].id, waiting = s.sessions()[1].id, finished = s.sessions()[3].id;

    EXPECT_TRUE(s.decide(permission, false));
    Session chat = *s.session(permission);
    EXPECT_EQ(chat.status, SessionStatus::waitingReply);
    EXPECT_EQ(chat.timeline[0].text, "You denied npm install express-rate-limit");
    EXPECT_EQ(chat.timeline[0].kind, TimelineEvent::Kind::permission);
    EXPECT_EQ(chat.timeline[0].time, "now");
    EXPECT_EQ(chat.command, std::nullopt);
    EXPECT_EQ(chat.lastMessage, "Okay, I won't run that. How would you like me to continue?");
    // No command left: nothing to answer, nothing changes.
    EXPECT_FALSE(s.decide(permission, true));
    // chat is a copy taken before the refused call, so equality shows that no field was touched.
    EXPECT_EQ(s.session(permission), chat);

    EXPECT_EQ(s.reply(waiting, "Yes, wire it up"), ReplyResult::sent());
    chat = *s.session(waiting);
    EXPECT_EQ(chat.timeline[0].text, "You: Yes, wire it up");
    EXPECT_EQ(chat.timeline[0].kind, TimelineEvent::Kind::reply);
    EXPECT_EQ(chat.status, SessionStatus::working);
    EXPECT_EQ(chat.lastMessage, std::nullopt);

    // A demo chat has no process behind it, so stopping finds nothing and leaves the chat working.
    EXPECT_EQ(s.stop(waiting), StopResult::noProcess);
    EXPECT_EQ(s.session(waiting), chat);

    s.remove(finished);
    // Off and on again does not start the demo list afresh: the removed chat stays away, which
    // leaves 6 - 1 = 5.
    s.toggleDemo();
    s.toggleDemo();
    EXPECT_EQ(s.session(finished), std::nullopt);
    EXPECT_EQ(s.sessions().size(), 5u);

    // The core never saw any of it.
    EXPECT_TRUE(service->store().snapshot().empty());
    // The first service is stopped before another is opened on the same paths, so that the second
    // shows whether anything was left there to load.
    service->stop();
    EXPECT_EQ(QuillaroService(paths, clock).store().snapshot().size(), 0u);
}

TEST_F(StoreTest, ADemoChatsHandoffIsBuiltFromItsOwnRecord) {
    AppStore& s = open(false);
    const Session chat = s.sessions()[0];
    auto snapshot = s.handoffSnapshot(chat.id);
    ASSERT_TRUE(snapshot);
    const auto* source = std::get_if<ContextSource>(&snapshot->from);
    // get_if gives null when the variant holds another type, so this must stop the test before
    // source is used.
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->agent, AgentKind::codex);
    EXPECT_EQ(source->sessionId, chat.id.uuidString());
    // The chat shows "4m" elapsed, so it began 240 s before the clock's present time.
    EXPECT_EQ(source->startedAt, clock.now() - 4 * 60);
    ASSERT_EQ(source->observed.size(), 3u);
    EXPECT_EQ(source->observed[0].text, "Read src/server.ts");  // oldest first
    EXPECT_EQ(source->observed[2].kind, TimelineKind::permission);
    EXPECT_EQ(source->observed[2].project, "api");

    // A static call: the document is made from the snapshot alone and needs no store.
    auto document = AppStore::handoffDocument(*snapshot);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->agent, AgentKind::codex);
    EXPECT_EQ(s.saveHandoff("# Hand-off", chat.id), std::nullopt);
    EXPECT_EQ(s.handoffSnapshot(UUID::random()), std::nullopt);
}

}  // namespace
}  // namespace quillaro::app
