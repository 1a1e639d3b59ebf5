// A notification lives as long as its request, and no longer: it goes when
// Quillaro quits, or at the next start after a run that was killed; it
// steps aside while the popup shows its request, and comes back if the
// request is left waiting; answered in the agent's own dialog, it goes
// before anything else the app posts. An action the server sends around its reply to
// Notify, as Plasma does, answers the request the first time.
#include <gtest/gtest.h>

#include <signal.h>

#include "app/whole/x11/notifying_app.h"

namespace quillaro::testing {
namespace {

int64_t idOf(const JSONValue& line) { return *line.get("id")->int64Value(); }

class WholeAppNotificationLifetime : public NotifyingApp {
protected:
    // The notification of a finished turn that the app holds for a reply.
    std::optional<JSONValue> finished(const std::string& chat, std::optional<HookCall>& stop) {
        stop.emplace(whole.sample("claude", "Stop.json", chat));
        auto shown = server.next("notify", 30);
        if (shown) {
            EXPECT_TRUE(shown->get("summary")->stringValue()->starts_with("Claude Code finished"));
        }
        return shown;
    }
};

TEST_F(WholeAppNotificationLifetime, AFinishedTurnsNotificationGoesWithAQuitAndAfterAKillWithTheNextStart) {
    std::optional<HookCall> stop;
    auto shown = finished("f-1", stop);
    ASSERT_TRUE(shown);
    EXPECT_EQ(whole.stop(), 0);
    auto closed = server.next("close", 5);
    ASSERT_TRUE(closed) << "the quit left its notification";
    EXPECT_EQ(idOf(*closed), idOf(*shown));
    EXPECT_TRUE(stop->ended());

    ASSERT_TRUE(whole.start());
    // The chat comes back finished, and its notification stays gone.
    EXPECT_FALSE(server.next("notify", 3)) << "the notification of the run before came back";
    shown = finished("f-2", stop);
    ASSERT_TRUE(shown);
    // Killed once it has taken the notification's id (a kill before that leaves nothing to know it by).
    ASSERT_TRUE(eventually([&] {
        return readTextFile(whole.paths.notificationsFile()).find("\"id\":" + std::to_string(idOf(*shown))) !=
               std::string::npos;
    }, 10));
    whole.stop(SIGKILL);
    EXPECT_FALSE(server.next("close", 1));
    ASSERT_TRUE(whole.start());
    closed = server.next("close", 30);
    ASSERT_TRUE(closed) << "the next start left the killed run's notification";
    EXPECT_EQ(idOf(*closed), idOf(*shown));
    EXPECT_EQ(whole.stop(), 0);
}

TEST_F(WholeAppNotificationLifetime, ThePopupShowingTheRequestWithdrawsItsNotificationUntilItCloses) {
    HookCall call = whole.sample("claude", "PermissionRequest.json", "p-1", "npm test");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(WholeApp::openPopup());
    auto closed = server.next("close", 10);
    ASSERT_TRUE(closed);
    EXPECT_EQ(idOf(*closed), idOf(*shown));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));
    auto again = server.next("notify", 10);
    ASSERT_TRUE(again) << "left waiting, its notification did not come back";
    EXPECT_EQ(*again->get("summary")->stringValue(), *shown->get("summary")->stringValue());
    ASSERT_TRUE(server.command("click " + std::to_string(idOf(*again)) + " allow"));
    EXPECT_EQ(call.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// The user answers in Claude Code's own dialog: the tool's PostToolUse lets
// the held helper go, and its notification is closed before the turn's
// "finished" one is posted.
TEST_F(WholeAppNotificationLifetime, ARequestAnsweredInTheAgentTakesItsNotificationBeforeTheNextOne) {
    // The samples come from two runs: the call announced and run is the one the request asks about.
    const std::string command = *WholeApp::sampleValue("claude", "PermissionRequest.json", "d-1")
                                     .get("tool_input")->get("command")->stringValue();
    for (const char* file : {"SessionStart.json", "UserPromptSubmit.json"})
        EXPECT_EQ(whole.sample("claude", file, "d-1").exitCode(), 0) << file;
    EXPECT_EQ(whole.sample("claude", "PreToolUse.json", "d-1", command).exitCode(), 0);
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "d-1");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(whole.sample("claude", "PostToolUse.json", "d-1", command).exitCode(), 0);
    EXPECT_EQ(permission.answer(), "") << "the agent's own answer stands";
    std::optional<HookCall> stop;
    stop.emplace(whole.sample("claude", "Stop.json", "d-1"));
    auto first = server.nextOf({"notify", "close"}, 30);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first->get("event")->stringValue(), "close") << first->compact();
    EXPECT_EQ(idOf(*first), idOf(*shown));
    EXPECT_EQ(whole.stop(), 0);
}

// The user's Allow reaches the app in the same moment as the notification's
// id: the server sends it (and the close after it) just before its reply
// to Notify, or just after.
TEST_F(WholeAppNotificationLifetime, AnAllowSentAroundTheNotifyReplyAnswersTheRequest) {
    int n = 0;
    for (const char* when : {"before", "after"}) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(server.command(std::string("act-on-next allow ") + when));
        HookCall call = whole.sample("claude", "PermissionRequest.json", "a-" + std::to_string(++n), "npm test");
        ASSERT_TRUE(server.next("notify", 30));
        EXPECT_EQ(call.answer(), kPermissionAllowed);
    }
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
