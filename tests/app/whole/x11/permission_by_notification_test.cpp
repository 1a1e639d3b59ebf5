// A permission request answered from the desktop's notification: Claude
// Code's PermissionRequest held by the running Quillaro, its notification's
// Allow reaching the helper; then a notification already answered (stale)
// whose action answers nothing, and Deny on the next request's notification.
// Once with the fake server, which shows what was sent, and once with dunst,
// a real server that the user's clicks drive.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <sys/stat.h>

#include "app/whole/x11/notifying_app.h"
#include "app_support/drawn_texts.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::testing {
namespace {

std::string idOf(const JSONValue& notification) { return std::to_string(*notification.get("id")->int64Value()); }

class WholeAppNotification : public NotifyingApp {};

TEST_F(WholeAppNotification, AllowAndDenyFromTheNotificationAndAStaleActionAnswersNothing) {
    HookCall first = whole.sample("claude", "PermissionRequest.json", "n-1", "npm run deploy");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->get("summary")->stringValue(), "Claude Code wants to run a command · proj");
    EXPECT_EQ(*shown->get("timeout")->int64Value(), 0);
    EXPECT_EQ(*shown->get("body")->stringValue(), "Run npm run deploy\nWrite hello to a file");
    EXPECT_EQ(shown->get("actions")->compact(), R"(["default","","allow","Allow","deny","Deny"])");
    // Said once, even before the app has read the server's reply with the id.
    ASSERT_TRUE(server.command("click " + idOf(*shown) + " allow"));
    EXPECT_EQ(first.answer(), kPermissionAllowed);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(server.next("close"));  // the answered notification goes

    HookCall second = whole.sample("claude", "PermissionRequest.json", "n-1", "npm run deploy --force");
    auto next = server.next("notify", 30);
    ASSERT_TRUE(next);
    ASSERT_NE(idOf(*next), idOf(*shown));
    // The first notification's Allow, once more: stale, it must not allow the
    // second request. The signals arrive in order, so the Deny that follows
    // is what answers it.
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " allow"));
    ASSERT_TRUE(server.command("click " + idOf(*next) + " deny"));
    EXPECT_EQ(second.answer(),
              kPermissionDenied);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
}

// A command in Hebrew, through the helper to the running app and over the
// bus to the server: the body shows its words in the order they run, and
// holds the command itself with only the marks that keep that order.
TEST_F(WholeAppNotification, AHebrewCommandsBodyShowsItsWordsInTheOrderTheyRun) {
    const std::string command = R"(printf "%s\n" "שורה ראשונה 1" "שורה שנייה 2")";
    HookCall call = whole.sample("claude", "PermissionRequest.json", "n-1", command);
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    const QString body = QString::fromStdString(*shown->get("body")->stringValue());
    QString plain = body;
    plain.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    EXPECT_EQ(plain, "Run " + QString::fromStdString(command) + "\nWrite hello to a file");
    QLabel label(body);  // laid out as a server lays out plain text
    label.setTextFormat(Qt::PlainText);
    label.adjustSize();
    for (const qreal ratio : {1.0, 2.0}) EXPECT_TRUE(showsInOrder(drawnTexts(label, ratio), {"ראשונה", "שנייה"}));
    ASSERT_TRUE(server.command("click " + idOf(*shown) + " deny"));
    EXPECT_EQ(call.answer(), kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

// A notification has no second press: for a risky command it offers Deny and
// Review, never Allow. Review opens the popup on that request, where it is
// answered with the keys.
TEST_F(WholeAppNotification, ARiskyCommandIsReviewedInThePopupNeverAllowedFromTheNotification) {
    HookCall risky = whole.sample("claude", "PermissionRequest.json", "n-1", "rm -rf build");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->get("actions")->compact(), R"(["default","","deny","Deny","review","Review"])");
    EXPECT_TRUE(shown->get("body")->stringValue()->starts_with("Run rm -rf build\nWrite hello to a file\n⚠ "));
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " allow"));  // never offered: ignored
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " review"));
    std::optional<ScreenWindow> popup;
    ASSERT_TRUE(eventually([&] { return (popup = visibleWindow("Quillaro")) && takesPointer(*popup) && hasKeyboard(*popup); }, 20));
    pressKey("d");
    EXPECT_EQ(risky.answer(),
              kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

// The server let a request's notification go (it expired, or the user
// closed it): it is closed all the same once the request is answered, so
// that a copy brought back from the server's history does not stay.
TEST_F(WholeAppNotification, ANotificationTheServerLetGoIsClosedWhenItsRequestIsAnswered) {
    HookCall call = whole.sample("claude", "PermissionRequest.json", "n-1", "npm test");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(server.command("expire " + idOf(*shown)));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Return");
    EXPECT_EQ(call.answer(), kPermissionAllowed);
    auto closed = server.next("close", 30);
    ASSERT_TRUE(closed);
    EXPECT_EQ(idOf(*closed), idOf(*shown));
    EXPECT_EQ(whole.stop(), 0);
}

// The session bus restarted under the running app (its notification server
// with it): the request that still waits is posted again on the new bus, and
// answered from there.
TEST_F(WholeAppNotification, AfterTheSessionBusRestartsTheWaitingRequestIsPostedAgain) {
    HookCall call = whole.sample("claude", "PermissionRequest.json", "n-1", "npm test");
    ASSERT_TRUE(server.next("notify", 30));
    server.stop();
    ASSERT_TRUE(bus.restart());
    NotificationServerProcess again(bus.environment());
    ASSERT_TRUE(again.ready());
    auto shown = again.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->get("summary")->stringValue(), "Claude Code wants to run a command · proj");
    ASSERT_TRUE(again.command("click " + idOf(*shown) + " allow"));
    EXPECT_EQ(call.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// dunst, with a configuration of the test's own: a notification that asks
// for no expiry of its own goes after 2 s; a left click on one does its
// default action; its context menu (dunstctl context) picks, through a
// script in place of dmenu, the action the test names.
class Dunst {
public:
    explicit Dunst(const std::map<std::string, std::string>& environment)
        : environment_(environment), process_(start(folder_, environment)) {}

    bool ready() {
        return eventually([&] { return control({"is-paused"}).find("false") != std::string::npos; }, 20);
    }
    int displayed() { return std::atoi(control({"count", "displayed"}).c_str()); }
    // Chooses the action labelled `label` from the context menu of the notification shown.
    void choose(const std::string& label) {
        // Replaced whole, never cut and rewritten in place: a menu the last
        // call started may read it meanwhile, and an empty label picks the
        // menu's first line (Open).
        writeTextFile(folder_ / "wanted.new", label);
        std::filesystem::rename(folder_ / "wanted.new", folder_ / "wanted");
        control({"context"});
    }
    // Clicks the body of the notification shown.
    bool clickNotification() {
        const std::string found = runTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "Dunst"});
        if (found.empty()) return false;
        runTool({"/usr/bin/xdotool", "mousemove", "--window", found.substr(0, found.find('\n')), "60", "20", "click", "1"});
        return true;
    }

private:
    static ChildProcess start(const TempDir& folder, const std::map<std::string, std::string>& environment) {
        const auto pick = folder / "pick";
        // A menu that finds nothing to pick ends by itself: dunst runs one
        // menu at a time, so one left open would refuse every retry.
        writeTextFile(pick, "#!/bin/sh\nexec timeout 3 grep -m1 -i -F -- \"$(cat \"$(dirname \"$0\")/wanted\")\"\n");
        ::chmod(pick.c_str(), 0700);
        writeTextFile(folder / "dunstrc", "[global]\n"
                                          "    width = 300\n"
                                          "    height = 120\n"
                                          "    origin = top-right\n"
                                          "    offset = 10x50\n"
                                          "    follow = none\n"
                                          "    font = DejaVu Sans 9\n"
                                          "    idle_threshold = 0\n"
                                          "    dmenu = " + pick.string() + "\n"
                                          "    mouse_left_click = do_action, close_current\n"
                                          "    mouse_right_click = close_current\n"
                                          "[urgency_low]\n    timeout = 2\n"
                                          "[urgency_normal]\n    timeout = 2\n"
                                          "[urgency_critical]\n    timeout = 0\n");
        return ChildProcess({"/usr/bin/dunst", "-config", (folder / "dunstrc").string()}, environment);
    }
    std::string control(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"/usr/bin/dunstctl"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ChildProcess dunstctl(command, environment_);
        return dunstctl.readToEnd(10);
    }

    std::map<std::string, std::string> environment_;
    TempDir folder_{"qv-dunst"};
    ChildProcess process_;
};

class WholeAppDunst : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.running());
        ASSERT_TRUE(dunst.ready());
        writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true})");
        ASSERT_TRUE(whole.start());
    }

    PrivateBus bus;
    Dunst dunst{bus.environment()};
    WholeApp whole{bus.environment()};
};

TEST_F(WholeAppDunst, ARequestsNotificationStaysIsAnsweredByItsActionsAndByAClickOpensThePopup) {
    // Past the server's own expiry it still shows; Allow from its menu answers.
    HookCall first = whole.sample("claude", "PermissionRequest.json", "d-1", "npm run deploy");
    ASSERT_TRUE(eventually([&] { return dunst.displayed() == 1; }, 30));
    QTest::qWait(4000);
    EXPECT_EQ(dunst.displayed(), 1) << "the notification expired";
    ASSERT_TRUE(eventually([&] { dunst.choose("Allow"); return first.ended(); }, 30));
    EXPECT_EQ(first.answer(), kPermissionAllowed);
    EXPECT_TRUE(eventually([&] { return dunst.displayed() == 0; }, 10));

    // Answered in the popup: the notification goes.
    HookCall second = whole.sample("claude", "PermissionRequest.json", "d-2", "npm test");
    ASSERT_TRUE(eventually([&] { return dunst.displayed() == 1; }, 30));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Return");
    EXPECT_EQ(second.answer(), kPermissionAllowed);
    EXPECT_TRUE(eventually([&] { return dunst.displayed() == 0; }, 10));
    ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro"); }, 10));

    // A click on the notification opens the popup on its request, with the keyboard.
    HookCall third = whole.sample("claude", "PermissionRequest.json", "d-3", "npm run lint");
    ASSERT_TRUE(eventually([&] { return dunst.displayed() == 1; }, 30));
    ASSERT_TRUE(dunst.clickNotification());
    std::optional<ScreenWindow> popup;
    ASSERT_TRUE(eventually([&] { return (popup = visibleWindow("Quillaro")) && takesPointer(*popup) && hasKeyboard(*popup); }, 20));
    pressKey("d");
    EXPECT_EQ(third.answer(),
              kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
