/*
 * Runs Backend against fakes and checks how it turns alerts into a glow, a chip, a sound and a
 * notification, and how it launches agents and opens chats. The fixture sends presentations,
 * sounds and notifications to one shared log, so their order can be checked too. Tests with a real
 * permission request start the backend, let a second thread block in the service as a hook call
 * would, wait for the notification, then answer through it or through the service and read the
 * reply from a future. A held call has to be answered, or its service stopped, before the test can
 * end.
 */
#include "app/delivery/backend.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <set>

#include "app/platform/fake/fake_login_item.h"
#include "app/platform/fake/fake_notifications.h"
#include "app/platform/fake/fake_workspace.h"
#include "core/service/service_fixture.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

// Adjacent literals join into one JSON text. The session id matches kChat, and the last folder of
// cwd is the project name a notification's summary ends with, as in "· shop".
constexpr std::string_view kPermission =
    R"({"session_id":"b-1","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)"
    R"("transcript_path":"/nonexistent/b-1.jsonl","tool_name":"Bash","tool_input":{"command":"npm test"}})";
const SessionKey kChat{AgentKind::claude, "b-1"};

// Writes down, in one list with the other fakes, every notification posted.
class LoggedNotifications : public FakeNotifications {
public:
    // Keeps a reference, so the list has to outlive this object.
    explicit LoggedNotifications(std::vector<std::string>& log) : log_(log) {}
    void notify(const Message& message, std::function<void(std::optional<uint32_t>)> done) override {
        // Logged before the fake takes over, so the entry is there even when the fake holds back
        // its reply.
        log_.push_back("notification " + message.summary.toStdString());
        FakeNotifications::notify(message, std::move(done));
    }

private:
    std::vector<std::string>& log_;
};

// Writes each alert sound into the shared log as the number of its kind; the tests meet 0 for
// needsPermission, 1 for waitingReply and 2 for finished. Muting leaves no trace.
class LoggedSound : public app::SoundControl {
public:
    explicit LoggedSound(std::vector<std::string>& log) : log_(log) {}
    void setMuted(bool) override {}
    void playAlert(Alert::Kind kind) override { log_.push_back("sound " + std::to_string(int(kind))); }

private:
    std::vector<std::string>& log_;
};

// Owns one backend with its fakes, a clock the test moves and the log they share. The helpers
// change settings, build alerts and hold permission requests open on other threads.
class BackendTest : public ::testing::Test {
protected:
    BackendTest() {
        backend.setSound(&sound);
        // An alert with neither glow nor chip would log a bare "present", so a test that expects
        // no such entry also proves this callback was not called.
        backend.present = [this](const Alert&, const AlertDelivery& delivery) {
            log.push_back(std::string("present") + (delivery.glow ? " glow" : "") + (delivery.chip ? " chip" : ""));
        };
        // Reads the member on each call, so a test opens or closes the popup by setting
        // popupVisible.
        backend.quillaroIsVisible = [this] { return popupVisible; };
    }

    void settings(const std::function<void(QuillaroSettings&)>& change) { backend.service().settings().update(change); }
    void allAlertsOn() {
        settings([](QuillaroSettings& s) {
            s.glowEnabled = s.soundEnabled = s.systemNotificationsEnabled = s.alertChip = true;
        });
    }
    // Leaves requestId unset; a test that needs the alert tied to a held request fills it in.
    static Alert alert(Alert::Kind kind, std::string chat = "b-1") {
        return Alert{.kind = kind, .key = {AgentKind::claude, std::move(chat)}, .title = "Run npm test",
                     .detail = "npm test"};
    }

    // A permission request held by the service on its own thread, as a hook call would be.
    struct HeldCall {
        // On the heap, so that moving a HeldCall leaves the connection where it is while the other
        // thread works. Declared before `answer`, it is also destroyed after it.
        std::unique_ptr<FakeConnection> connection = std::make_unique<FakeConnection>();
        // Comes from std::async, so its destructor waits for the call to finish. A request left
        // unanswered with the service still running would hang the test here.
        std::future<HookOutput> answer;
    };
    // `chat` and `command` stand in for those of kPermission.
    HeldCall hold(const std::string& chat = "b-1", const std::string& command = "npm test") {
        HeldCall held;
        ClientProbe probe = held.connection->probe();
        auto& service = backend.service();
        auto payload = JSONValue::parse(kPermission);
        payload->set("session_id", JSONValue::string(chat));
        payload->get("tool_input")->set("command", JSONValue::string(command));
        // launch::async forces a thread of its own; a deferred call would not start until get(),
        // and no request would ever appear. The text is moved into the lambda's own capture
        // because `payload` is gone once this function returns.
        held.answer = std::async(std::launch::async, [&service, probe, text = payload->compact()] {
            return service.handle(hookRequest("claude", "PermissionRequest", text), probe).output;
        });
        return held;
    }
    // Waits for `count` pending requests and the notifications of their alerts.
    std::vector<QuillaroService::PendingItem> waitForNotifications(size_t count) {
        // Counts all posts since the test began, not new ones. qWaitFor keeps handling Qt events
        // for up to 20 s, and a timeout is recorded without stopping the test, so callers check
        // the size of the returned list before they index it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return notifications.posted.size() >= count; }, 20000));
        return backend.service().pendingRequests();
    }
    // Two requests of two chats, held one after the other, each with its
    // notification; `pending` lists kChat's first.
    struct TwoHeld {
        HeldCall first, second;
        std::vector<QuillaroService::PendingItem> pending;
    };
    // Holds the second request only after the first one's notification is out, so posted[0]
    // belongs to kChat and posted[1] to "b-2".
    TwoHeld holdTwo() {
        TwoHeld two;
        two.first = hold();
        waitForNotifications(1);
        two.second = hold("b-2");
        two.pending = waitForNotifications(2);
        // The order of pendingRequests is not relied on: kChat's entry is swapped to the front.
        // The size check keeps a timed-out wait from indexing past the end.
        if (two.pending.size() == 2 && two.pending[0].session.key != kChat) std::swap(two.pending[0], two.pending[1]);
        return two;
    }

    TempDir home{"qv-backend"};
    QuillaroPaths paths{home.path()};
    ManualClock clock;
    // Declared before the two fakes that keep a reference to it.
    std::vector<std::string> log;
    FakeWorkspace workspace;
    FakeLoginItem loginItem;
    LoggedNotifications notifications{log};
    LoggedSound sound{log};
    bool popupVisible = false;
    // Last, so it is built after everything it refers to and destroyed before it.
    Backend backend{paths, {workspace, loginItem, notifications}, clock};
};

TEST_F(BackendTest, StartsTheServiceConnectsConnectedAgentsAgainAndFollowsLaunchAtLogin) {
    std::filesystem::create_directories(home / ".claude");
    std::filesystem::create_directories(home / ".codex");
    {
        // Scoped so that this manager is gone before the backend starts. It writes Claude Code's
        // entries as an earlier run would have.
        ConnectionManager earlier(paths, std::nullopt, std::filesystem::path(QV_BIN_DIR) / "quillaro-hook");
        ASSERT_TRUE(earlier.connect(AgentKind::claude, true).ok());
    }
    // Claude Code's entries lost one event since; Codex was never connected.
    auto claude = JSONValue::parse(readTextFile(home / ".claude/settings.json"));
    // Leaves the agent connected but with one hook missing, which start() has to put back.
    claude->get("hooks")->remove("Stop");
    writeTextFile(home / ".claude/settings.json", claude->pretty());
    settings([](QuillaroSettings& s) { s.launchAtLogin = true; });

    bool reconnected = false;
    // Set before start(), since the reconnecting goes on in the background and could otherwise
    // finish unheard.
    backend.onAgentsReconnected = [&] { reconnected = true; };
    backend.start();
    EXPECT_FALSE(backend.startError());
    EXPECT_TRUE(std::filesystem::exists(paths.socketPath()));
    // The agents' files are read and written in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnected; }, 20000));
    EXPECT_TRUE(JSONValue::parse(readTextFile(home / ".claude/settings.json"))->get("hooks")->get("Stop"));
    // The .codex folder exists, yet no hooks file appears: start() renews connections and does not
    // make new ones.
    EXPECT_FALSE(std::filesystem::exists(home / ".codex/hooks.json"));
    EXPECT_TRUE(loginItem.enabled);

    // While running, a changed setting reaches the login item as well, without another start.
    settings([](QuillaroSettings& s) { s.launchAtLogin = false; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loginItem.enabled; }, 20000));
    backend.service().stop();
}

// A refused start writes nothing, the login entry included.
TEST_F(BackendTest, ASecondServiceOnOneHomeSaysWhyAndWritesNothing) {
    settings([](QuillaroSettings& s) { s.launchAtLogin = true; });
    backend.start();
    FakeLoginItem otherLogin;
    FakeNotifications otherNotifications;
    // Shares the home with the first backend but has its own login item and notifications, so
    // anything it wrote would show up there.
    Backend second{paths, {workspace, otherLogin, otherNotifications}, clock};
    second.start();
    ASSERT_TRUE(second.startError());
    EXPECT_NE(second.startError()->find("Another Quillaro is already running"), std::string::npos);
    EXPECT_FALSE(otherLogin.enabled);
    backend.service().stop();
}

TEST_F(BackendTest, DeliversThroughThrottlePolicyPresentSoundAndNotification) {
    allAlertsOn();
    // Puts chat b-1 in the store, which gives its summaries the "· Unknown project" ending. The
    // chat "gone" is not in the store, so its summary below has no ending.
    backend.service().store().apply(serviceEvent(AgentKind::claude, "b-1", EventKind::toolFinished, clock.now()));
    backend.deliver(alert(Alert::Kind::needsPermission));
    EXPECT_EQ(log, (std::vector<std::string>{"present glow chip", "sound 0",
                                             "notification Claude Code wants to run a command · Unknown project"}));

    // A finished chat alerts once per 2 s.
    log.clear();
    // Of these four alerts three get through: the second comes at the same instant as the first
    // and is dropped, and after 2 s both "gone" and b-1 pass. None has a chip, though the chip
    // setting is on.
    backend.deliver(alert(Alert::Kind::finished));
    backend.deliver(alert(Alert::Kind::finished));
    clock.advance(2);
    backend.deliver(alert(Alert::Kind::finished, "gone"));
    backend.deliver(alert(Alert::Kind::finished));
    EXPECT_EQ(log, (std::vector<std::string>{"present glow", "sound 2", "notification Claude Code finished · Unknown project",
                                             "present glow", "sound 2", "notification Claude Code finished",
                                             "present glow", "sound 2", "notification Claude Code finished · Unknown project"}));
}

TEST_F(BackendTest, TheSettingsAndThePopupChooseWhatAnAlertDoes) {
    allAlertsOn();
    // With the popup open, the chip and the notification fall away while the glow and the sound
    // stay.
    popupVisible = true;
    backend.deliver(alert(Alert::Kind::needsPermission));
    EXPECT_EQ(log, (std::vector<std::string>{"present glow", "sound 0"}));

    log.clear();
    popupVisible = false;
    // With the other three cues off the sound is left alone, and the present callback is not
    // called at all.
    settings([](QuillaroSettings& s) { s.glowEnabled = s.alertChip = s.systemNotificationsEnabled = false; });
    backend.deliver(alert(Alert::Kind::waitingReply));
    EXPECT_EQ(log, (std::vector<std::string>{"sound 1"}));

    log.clear();
    // Quiet mode wins over the cues that are switched on: sound is still on from allAlertsOn(),
    // and the log stays empty.
    settings([](QuillaroSettings& s) { s.quietMode = s.glowEnabled = s.systemNotificationsEnabled = true; });
    backend.deliver(alert(Alert::Kind::error));
    EXPECT_TRUE(log.empty());
}

TEST_F(BackendTest, ANotificationAnswersTheRequestItShowed) {
    allAlertsOn();
    backend.start();
    auto held = hold();
    auto pending = waitForNotifications(1);
    ASSERT_EQ(pending.size(), 1u);
    const uint32_t id = notifications.posted[0].id;
    // A flat list of key and label pairs. "default" is the click on the notification itself and
    // has an empty label.
    EXPECT_EQ(notifications.posted[0].message.actions, (QStringList{"default", "", "allow", "Allow", "deny", "Deny"}));
    EXPECT_TRUE(notifications.posted[0].message.untilClosed);

    notifications.choose(id + 7, "allow");  // an id this app never posted answers nothing
    EXPECT_EQ(backend.service().pendingRequests().size(), 1u);
    notifications.choose(id, "allow");
    // get() blocks until the service has answered the hook call, so this checks the very text the
    // agent's hook would print.
    EXPECT_NE(held.answer.get().stdoutText.find(R"("behavior":"allow")"), std::string::npos);
    EXPECT_EQ(notifications.closed, std::vector<uint32_t>{id});
    backend.service().stop();
}

// A click on the notification opens the popup on its request, which still waits.
TEST_F(BackendTest, AClickOnARequestsNotificationOpensThePopupOnIt) {
    allAlertsOn();
    backend.start();
    std::vector<UUID> reviewed;
    backend.onReview = [&](const UUID& request) { reviewed.push_back(request); };
    auto held = hold();
    auto pending = waitForNotifications(1);
    ASSERT_EQ(pending.size(), 1u);
    notifications.choose(notifications.posted[0].id, "default");
    EXPECT_EQ(reviewed, std::vector<UUID>{pending[0].request.id});
    // A click opens the request and closes its notification but decides nothing, so the test has
    // to deny it below to release the held call.
    EXPECT_EQ(backend.service().pendingRequests().size(), 1u);
    EXPECT_EQ(notifications.closed, std::vector<uint32_t>{notifications.posted[0].id});
    ASSERT_TRUE(backend.service().answerRequest(pending[0].request.id, Decision::deny()));
    held.answer.get();
    backend.service().stop();
}

// The server (or the session bus) went away and came back: the requests
// that still wait are posted again, and the new notifications answer them.
TEST_F(BackendTest, RequestsStillWaitingArePostedAgainWhenTheServerComesBack) {
    allAlertsOn();
    backend.start();
    auto [first, second, pending] = holdTwo();
    ASSERT_EQ(pending.size(), 2u);
    // Leaves one request waiting, so the restart should add exactly one post to the two already
    // made.
    ASSERT_TRUE(backend.service().answerRequest(pending[0].request.id, Decision::deny()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifications.closed.size() == 1; }, 20000));

    notifications.restart();
    ASSERT_EQ(notifications.posted.size(), 3u);
    const auto& again = notifications.posted.back();
    // Zero means a fresh notification: the id from before the restart means nothing to the server
    // that came back.
    EXPECT_EQ(again.message.replaces, 0u);
    EXPECT_EQ(again.message.summary, notifications.posted[1].message.summary);
    notifications.choose(again.id, "allow");
    EXPECT_NE(second.answer.get().stdoutText.find(R"("behavior":"allow")"), std::string::npos);
    first.answer.get();
    backend.service().stop();
}

TEST_F(BackendTest, ARequestAnsweredElsewhereClosesItsNotificationAndItsActionsGoNowhere) {
    allAlertsOn();
    backend.start();
    auto [first, second, pending] = holdTwo();
    ASSERT_EQ(pending.size(), 2u);
    const uint32_t firstId = notifications.posted[0].id;

    ASSERT_TRUE(backend.service().answerRequest(pending[0].request.id, Decision::deny()));
    EXPECT_NE(first.answer.get().stdoutText.find(R"("behavior":"deny")"), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notifications.closed.empty(); }, 20000));
    EXPECT_EQ(notifications.closed, std::vector<uint32_t>{firstId});

    // The first notification's Allow, late, must not approve the second request.
    notifications.choose(firstId, "allow");
    ASSERT_EQ(backend.service().pendingRequests().size(), 1u);
    EXPECT_EQ(backend.service().pendingRequests()[0].request.id, pending[1].request.id);
    // Ends the second call, which nobody answered; the get() after it relies on that to return.
    backend.service().stop();
    second.answer.get();
}

// A notification has no second press: for a command that needs one it
// offers Deny and Review (the popup on that request), never Allow. The body
// names the command once.
TEST_F(BackendTest, ANotificationNeverAllowsWhatNeedsASecondLook) {
    allAlertsOn();
    backend.start();
    std::vector<UUID> reviewed;
    backend.onReview = [&](const UUID& request) { reviewed.push_back(request); };
    // Stays pending through the whole loop, so two requests wait at once and the loop has to find
    // its own by session id.
    auto plain = hold("plain", "npm test");
    waitForNotifications(1);
    EXPECT_EQ(notifications.posted[0].message.body, "Run npm test");
    EXPECT_EQ(notifications.posted[0].message.actions, (QStringList{"default", "", "allow", "Allow", "deny", "Deny"}));

    // "echo " and 49995 letters make 50000 characters, and the ellipsis is one more.
    const std::string cut = "echo " + std::string(49995, 'a') + "\u2026";  // as the helper cuts it
    for (const std::string& command : {std::string("rm -rf build"), cut}) {
        auto held = hold("second-look", command);
        // Earlier posts stay in the list, so each pass waits for one more than there are.
        waitForNotifications(notifications.posted.size() + 1);
        const auto& posted = notifications.posted.back();
        EXPECT_EQ(posted.message.actions, (QStringList{"default", "", "deny", "Deny", "review", "Review"}))
            << command.size();
        EXPECT_TRUE(posted.message.body.contains(QStringLiteral("\n⚠ "))) << posted.message.body.toStdString();
        notifications.choose(posted.id, "allow");  // not offered: nothing
        UUID request;
        for (const auto& item : backend.service().pendingRequests())
            if (item.session.key.id == "second-look") request = item.request.id;
        notifications.choose(posted.id, "review");
        ASSERT_FALSE(reviewed.empty());
        EXPECT_EQ(reviewed.back(), request);
        // Review leaves the request waiting, so it is denied here. That also frees the chat for
        // the next command, which uses the same session id.
        ASSERT_TRUE(backend.service().answerRequest(request, Decision::deny()));
        EXPECT_NE(held.answer.get().stdoutText.find(R"("behavior":"deny")"), std::string::npos);
    }
    // The cut command ran last, so the last post is its own.
    EXPECT_TRUE(notifications.posted.back().message.body.contains(QStringLiteral("cut short before it reached Quillaro")));
    backend.service().answerPermission({AgentKind::claude, "plain"}, true);
    plain.answer.get();
    backend.service().stop();
}

// The popup was open when the request came: no chip and no notification
// then. Once it closes, the request that still waits gets them (its sound
// played already); one answered meanwhile gets nothing.
TEST_F(BackendTest, AnAlertThatCameWhileThePopupShowedGetsItsCueOnceItCloses) {
    allAlertsOn();
    backend.start();
    popupVisible = true;
    auto waiting = hold("waiting");
    auto answered = hold("answered");
    // Two requests with two entries each: a glow and a sound. Waiting for all four keeps a late
    // entry from landing after the log is cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 4; }, 20000));
    EXPECT_EQ(log, (std::vector<std::string>{"present glow", "sound 0", "present glow", "sound 0"}));
    ASSERT_TRUE(backend.service().answerPermission({AgentKind::claude, "answered"}, true));
    answered.answer.get();

    log.clear();
    popupVisible = false;
    backend.deliverHeldBack();
    // One chat instead of two, and no sound entry.
    EXPECT_EQ(log, (std::vector<std::string>{"present glow chip", "notification Claude Code wants to run a command · shop"}));
    // The first call used up what was held back, so the log keeps its two entries.
    backend.deliverHeldBack();
    EXPECT_EQ(log.size(), 2u) << "once";
    backend.service().stop();
    waiting.answer.get();
}

// What the fake workspace reports as running, installed and able to open a terminal, with the
// calls launch() should then make and the result it should return.
struct LaunchCase {
    AgentKind agent;
    std::set<std::string> running, installed;
    bool hasTerminal;
    std::vector<std::string> calls;
    bool opened = true;  // false: nothing to open the agent in, which the caller says
};

TEST(BackendLaunch, BringsForwardThenStartsTheAgentsApplicationElseATerminal) {
    // A running application is brought forward and an installed one is launched. Claude gets a
    // terminal even with Cursor running and installed, since that is another agent's application.
    // Without a terminal the attempt is still recorded, but launch() returns false.
    const LaunchCase cases[] = {
        {AgentKind::cursor, {"cursor"}, {}, true, {"activate cursor"}},
        {AgentKind::cursor, {}, {"cursor"}, true, {"launch cursor"}},
        {AgentKind::antigravity, {}, {}, true, {"terminal"}},
        {AgentKind::claude, {"cursor"}, {"cursor"}, true, {"terminal"}},
        {AgentKind::codex, {}, {}, false, {"terminal"}, false},
        {AgentKind::cursor, {}, {}, false, {"terminal"}, false},
    };
    for (const auto& c : cases) {
        // Everything is new for each case, so `calls` holds that case's calls alone.
        TempDir home{"qv-launch"};
        FakeWorkspace workspace;
        FakeLoginItem loginItem;
        FakeNotifications notifications;
        workspace.running = c.running;
        workspace.installed = c.installed;
        workspace.hasTerminal = c.hasTerminal;
        Backend backend{QuillaroPaths(home.path()), {workspace, loginItem, notifications}};
        EXPECT_EQ(backend.launch(c.agent), c.opened) << cliName(c.agent);
        EXPECT_EQ(workspace.calls, c.calls) << cliName(c.agent);
    }
}

TEST(BackendOpen, OpensTheChatWhereItLives) {
    TempDir home{"qv-open"};
    FakeWorkspace workspace;
    FakeLoginItem loginItem;
    FakeNotifications notifications;
    Backend backend{QuillaroPaths(home.path()), {workspace, loginItem, notifications}};
    auto chat = [](AgentKind agent, std::optional<std::string> project, std::optional<std::string> host = {}) {
        Session session;
        session.key = {agent, "c"};
        session.projectPath = std::move(project);
        session.hostApp = std::move(host);
        return session;
    };
    // Clears the recorded calls first, so each result belongs to a single open().
    auto run = [&](const Session& session) {
        workspace.calls.clear();
        backend.open(session);
        return workspace.calls;
    };
    // Cursor opens the project's folder when it is installed; with it gone the same chat falls
    // back to a terminal.
    Session cursorChat = chat(AgentKind::cursor, home.path().string());
    workspace.installed = {"cursor"};
    EXPECT_EQ(run(cursorChat), std::vector<std::string>{"open " + home.path().string() + " in cursor"});
    workspace.installed.clear();
    EXPECT_EQ(run(cursorChat), (std::vector<std::string>{"terminal"}));

    // This chat names its host application, which is brought forward only while it runs. Once it
    // is not running, the chat opens in a terminal, as does one with no host.
    Session terminalChat = chat(AgentKind::claude, "/p", "org.gnome.Terminal");
    workspace.running = {"org.gnome.Terminal"};
    EXPECT_EQ(run(terminalChat), std::vector<std::string>{"activate org.gnome.Terminal"});
    workspace.running.clear();
    EXPECT_EQ(run(terminalChat), std::vector<std::string>{"terminal"});

    Session folderOnly = chat(AgentKind::codex, "/p");
    EXPECT_EQ(run(folderOnly), std::vector<std::string>{"terminal"});
}

// A request posted again before the server gave the first post's id (its
// alert delivered again, as after the popup closed): still one notification,
// which the second post replaces, and whose Allow answers the request.
TEST_F(BackendTest, ARequestPostedAgainBeforeTheServerAnswersKeepsOneNotification) {
    allAlertsOn();
    backend.start();
    // The fake now keeps each post's id back until reply(), which opens the gap between posting
    // and learning the id.
    notifications.holdReplies = true;
    auto held = hold();
    auto pending = waitForNotifications(1);
    ASSERT_EQ(pending.size(), 1u);
    Alert again = alert(Alert::Kind::needsPermission);
    // The request id ties this hand-made alert to the held request, so the notifier can tell both
    // posts are about the same thing.
    again.requestId = pending[0].request.id;
    backend.notifier().post(again, std::nullopt);
    EXPECT_EQ(notifications.posted.size(), 1u) << "posted a second time before the first id came";
    // The first id arrives, and with it the waiting second post goes out, naming that id as the
    // one it replaces. The second reply() below settles that post.
    notifications.reply();
    ASSERT_EQ(notifications.posted.size(), 2u);
    const uint32_t id = notifications.posted[0].id;
    EXPECT_EQ(notifications.posted[1].message.replaces, id);
    notifications.reply();
    notifications.choose(id, "allow");
    EXPECT_NE(held.answer.get().stdoutText.find(R"("behavior":"allow")"), std::string::npos);
    backend.service().stop();
}

// While the popup or the panel shows the waiting requests their
// notifications are withdrawn; once it closes, the one still waiting shows
// again and the one answered meanwhile does not.
TEST_F(BackendTest, WhileTheAppShowsTheRequestsTheirNotificationsAreWithdrawn) {
    allAlertsOn();
    backend.start();
    auto [first, second, pending] = holdTwo();
    ASSERT_EQ(pending.size(), 2u);
    const uint32_t firstId = notifications.posted[0].id, secondId = notifications.posted[1].id;

    popupVisible = true;
    backend.appShown();
    // Compared as sets, since the order in which the two are closed does not matter.
    EXPECT_EQ(std::set<uint32_t>(notifications.closed.begin(), notifications.closed.end()),
              (std::set<uint32_t>{firstId, secondId}));
    EXPECT_TRUE(notifications.shown.empty());
    // Answered while both notifications are withdrawn, so just the second request is left to show
    // again: two posts and one more make three.
    ASSERT_TRUE(backend.service().answerRequest(pending[0].request.id, Decision::deny()));
    first.answer.get();

    popupVisible = false;
    backend.deliverHeldBack();
    ASSERT_EQ(notifications.posted.size(), 3u);
    const auto& shownAgain = notifications.posted[2];
    // The old notification was closed, so there is nothing to replace and this one is new.
    EXPECT_EQ(shownAgain.message.replaces, 0u);
    EXPECT_EQ(shownAgain.message.summary, notifications.posted[1].message.summary);
    notifications.choose(shownAgain.id, "allow");
    EXPECT_NE(second.answer.get().stdoutText.find(R"("behavior":"allow")"), std::string::npos);
    backend.service().stop();
}

// Quitting closes every request's notification and sends it on its way
// before the app exits; what a run that could not (it was killed) showed is
// closed by the next start, only on the server that showed it.
TEST_F(BackendTest, NotificationsOutliveNeitherAQuitNorAKill) {
    allAlertsOn();
    backend.start();
    auto held = hold();
    waitForNotifications(1);
    const uint32_t id = notifications.posted[0].id;
    const auto pending = backend.service().pendingRequests();
    ASSERT_EQ(pending.size(), 1u);

    // Killed here: the next start, on the same server and on another.
    const auto remembered = paths.notificationsFile();
    const auto kept = home.path() / "remembered";
    // Each round below lets a notifier work on the remembered file, so a copy is kept and put back
    // before every round and before the quit.
    std::filesystem::copy_file(remembered, kept);
    for (const QString& server : {QStringLiteral("fake server"), QStringLiteral("a server started since")}) {
        std::filesystem::copy_file(kept, remembered, std::filesystem::copy_options::overwrite_existing);
        FakeNotifications next;
        next.serverName = server;
        AlertNotifier restarted(next, paths.notificationsFile());
        // The argument lists the requests that still wait; remembered notifications of other
        // requests are closed. With this one listed nothing closes, and with an empty list it
        // does, provided the server's name matches.
        restarted.closeResolved({pending[0].request.id});
        EXPECT_TRUE(next.closed.empty()) << "its request still waits";
        restarted.closeResolved({});
        EXPECT_EQ(next.closed, server == QStringLiteral("fake server") ? std::vector<uint32_t>{id}
                                                                      : std::vector<uint32_t>{});
    }

    std::filesystem::copy_file(kept, remembered, std::filesystem::copy_options::overwrite_existing);
    backend.quit();
    EXPECT_EQ(notifications.closed, std::vector<uint32_t>{id});
    // One flush for the whole quit, so the close request is sent before the process ends.
    EXPECT_EQ(notifications.flushes, 1);
    FakeNotifications afterQuit;
    AlertNotifier restarted(afterQuit, paths.notificationsFile());
    // The quit already closed the notification, so a later start on the same file finds nothing
    // left to close.
    restarted.closeResolved({});
    EXPECT_TRUE(afterQuit.closed.empty()) << "closed twice";
    backend.service().stop();
    held.answer.get();
}

}  // namespace
}  // namespace quillaro::testing
