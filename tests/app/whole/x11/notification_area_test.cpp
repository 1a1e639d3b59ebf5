// xfce4-notifyd stacks its notifications at the top right above every
// window: with the pointer near that corner, the alert chip shows below
// them. Another server says nothing of where it shows, and the chip stays
// by the pointer.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppNotificationArea, TheChipKeepsClearOfXfceNotifications) {
    for (const auto& [server, clear] : {std::pair{"xfce4-notifyd", true}, std::pair{"fake-notification-server", false}}) {
        SCOPED_TRACE(server);
        PrivateBus bus;
        ASSERT_TRUE(bus.running());
        NotificationServerProcess notifications(bus.environment(), "actions,body", server);
        ASSERT_TRUE(notifications.ready());
        WholeApp whole(bus.environment());
        writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true, "alertChip": true})");
        ASSERT_TRUE(whole.start());
        runTool({"/usr/bin/xdotool", "mousemove", "1400", "30"});
        HookCall call = whole.sample("claude", "PermissionRequest.json", "c-1", "npm test");
        ASSERT_TRUE(notifications.next("notify", 30));
        std::optional<ScreenWindow> chip;
        ASSERT_TRUE(eventually([&] { return (chip = visibleWindow("Quillaro alert")).has_value(); }, 20));
        // 180 high, the notifications' room at the top of the 900-high screen.
        if (clear) EXPECT_GE(chip->y, 180) << chip->y;
        else EXPECT_LT(chip->y, 180) << chip->y;
        EXPECT_EQ(whole.stop(), 0);
    }
}

}  // namespace
}  // namespace quillaro::testing
