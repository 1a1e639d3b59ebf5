// A permission request answered from the desktop's notification: Claude
// Code's PermissionRequest held by the running Quillaro, its notification's
// Allow reaching the helper; then a notification already answered (stale)
// whose action answers nothing, and Deny on the next request's notification.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::testing {
namespace {

std::string idOf(const JSONValue& notification) { return std::to_string(*notification.get("id")->int64Value()); }

// Quillaro with notifications on, beside a notification server on a bus of its own.
class WholeAppNotification : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.running());
        ASSERT_TRUE(server.ready());
        writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true})");
        ASSERT_TRUE(whole.start());
    }

    PrivateBus bus;
    NotificationServerProcess server{bus.environment()};
    WholeApp whole{bus.environment()};
};

TEST_F(WholeAppNotification, AllowAndDenyFromTheNotificationAndAStaleActionAnswersNothing) {
    HookCall first = whole.sample("claude", "PermissionRequest.json", "n-1", "npm run deploy");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->get("summary")->stringValue(), "Claude Code · proj");
    EXPECT_EQ(*shown->get("body")->stringValue(), "Run npm run deploy\nWrite hello to a file");
    EXPECT_EQ(shown->get("actions")->compact(), R"(["allow","Allow","deny","Deny"])");
    // On a busy machine the action can come before the app has taken the
    // notification's id as its own, and is then ignored: say it again until
    // the helper is answered.
    ASSERT_TRUE(eventually([&] { return server.command("action " + idOf(*shown) + " allow") && first.ended(); }, 60));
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
    ASSERT_TRUE(eventually([&] { return server.command("action " + idOf(*next) + " deny") && second.ended(); }, 60));
    EXPECT_EQ(second.answer(),
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":"
              "{\"behavior\":\"deny\",\"message\":\"Denied from Quillaro.\"}}}\n");
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
}

// A notification has no second press: for a risky command it offers Deny and
// Review, never Allow. Review opens the popup on that request, where it is
// answered with the keys.
TEST_F(WholeAppNotification, ARiskyCommandIsReviewedInThePopupNeverAllowedFromTheNotification) {
    HookCall risky = whole.sample("claude", "PermissionRequest.json", "n-1", "rm -rf build");
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->get("actions")->compact(), R"(["deny","Deny","review","Review"])");
    EXPECT_TRUE(shown->get("body")->stringValue()->starts_with("Run rm -rf build\nWrite hello to a file\n⚠ "));
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " allow"));  // never offered: ignored
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " review"));
    std::optional<ScreenWindow> popup;
    ASSERT_TRUE(eventually([&] { return (popup = visibleWindow("Quillaro")) && takesPointer(*popup) && hasKeyboard(*popup); }, 20));
    pressKey("d");
    EXPECT_EQ(risky.answer(),
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":"
              "{\"behavior\":\"deny\",\"message\":\"Denied from Quillaro.\"}}}\n");
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
