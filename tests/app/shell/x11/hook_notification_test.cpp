// End to end: a real hook helper's permission request, held by the running
// Quillaro, answered through the Allow action of its notification.
#include <gtest/gtest.h>

#include <future>

#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"
#include "app_support/quillaro_process.h"

namespace quillaro::testing {
namespace {

// The title of the notification ends in "shop", the last part of this cwd; its body takes the
// command and the description.
constexpr std::string_view kPermission =
    R"({"session_id":"n-1","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)"
    R"("transcript_path":"/nonexistent/n-1.jsonl","tool_name":"Bash",)"
    R"("tool_input":{"command":"npm run deploy","description":"Deploy the shop"}})";

TEST(HookThroughNotification, AllowFromTheNotificationReachesTheHelper) {
    // The bus comes first, since the notification server and Quillaro both get its environment and
    // must meet on it.
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    NotificationServerProcess server(bus.environment());
    ASSERT_TRUE(server.ready());

    TempDir home{"qv-e2e"};
    QuillaroPaths paths(home.path());
    // Both files are written before the program starts, so that it starts with notifications on
    // and onboarding seen.
    writeTextFile(paths.settingsFile(), R"({"systemNotificationsEnabled": true})");
    writeTextFile(paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true})");
    QuillaroProcess app(home.path(), bus.environment());
    // The helper may start only once the socket is there, or its request could find nobody to hold
    // it.
    ASSERT_TRUE(waitForFile(paths.socketPath()));

    auto helper = std::make_shared<ChildProcess>(
        std::vector<std::string>{kHookHelper, "--agent", "claude", "--event", "PermissionRequest"},
        std::map<std::string, std::string>{{"QUILLARO_HOME", home.path().string()}});
    helper->send(std::string(kPermission));
    helper->closeInput();
    // The helper prints its answer only after the action below, so its output is read on another
    // thread; reading it here would block before Allow is sent. The lambda shares the helper's
    // ownership for as long as it reads.
    auto answer = std::async(std::launch::async, [helper] { return helper->readToEnd(60); });

    auto shown = server.next("notify", 30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown->get("summary")->stringValue(), "Claude Code · shop");
    EXPECT_EQ(*shown->get("body")->stringValue(), "Run npm run deploy: npm run deploy\n\nDeploy the shop");
    // Keys and labels alternate: "allow" is the key sent back below, "Allow" the label shown.
    EXPECT_EQ(shown->get("actions")->compact(), R"(["allow","Allow","deny","Deny"])");
    // The action names the id from the notification just shown, which ties the answer to this
    // request.
    ASSERT_TRUE(server.command("action " + std::to_string(*shown->get("id")->int64Value()) + " allow"));

    EXPECT_EQ(answer.get(),
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    EXPECT_EQ(helper->exitCode(), 0);
    EXPECT_TRUE(server.next("close"));  // the answered notification goes
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
