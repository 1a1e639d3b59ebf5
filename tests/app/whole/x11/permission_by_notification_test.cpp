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

std::string permission(const std::string& command) {
    return R"({"session_id":"n-1","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)"
           R"("transcript_path":"/nonexistent/n-1.jsonl","tool_name":"Bash",)"
           R"("tool_input":{"command":")" + command + R"(","description":"Deploy the shop"}})";
}

std::string idOf(const JSONValue& notification) { return std::to_string(*notification.get("id")->int64Value()); }

TEST(WholeAppNotification, AllowAndDenyFromTheNotificationAndAStaleActionAnswersNothing) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());
    WholeApp whole(bus.environment());
    writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true})");
    ASSERT_TRUE(whole.start());

    HookCall first = whole.claudeHook("PermissionRequest", permission("npm run deploy"));
    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->get("summary")->stringValue(), "Claude Code · shop");
    EXPECT_EQ(*shown->get("body")->stringValue(), "Run npm run deploy: npm run deploy\n\nDeploy the shop");
    EXPECT_EQ(shown->get("actions")->compact(), R"(["allow","Allow","deny","Deny"])");
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " allow"));
    EXPECT_EQ(first.answer(),
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(server.next("close"));  // the answered notification goes

    HookCall second = whole.claudeHook("PermissionRequest", permission("npm run deploy --force"));
    auto next = server.next("notify", 30);
    ASSERT_TRUE(next);
    ASSERT_NE(idOf(*next), idOf(*shown));
    // The first notification's Allow, once more: stale, it must not allow the
    // second request. The signals arrive in order, so the Deny that follows
    // is what answers it.
    ASSERT_TRUE(server.command("action " + idOf(*shown) + " allow"));
    ASSERT_TRUE(server.command("action " + idOf(*next) + " deny"));
    EXPECT_EQ(second.answer(),
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":"
              "{\"behavior\":\"deny\",\"message\":\"Denied from Quillaro.\"}}}\n");
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
