// xfce4-notifyd stacks its notifications at the top right above every
// window, and Plasma where its settings file says: with the pointer near
// that corner, the alert chip and the panel show below them. Another server
// says nothing of where it shows, and they stay by the pointer.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::testing {
namespace {

// 180 high: the notifications' room at the top of the 900-high screen.
constexpr int kNotificationsFoot = 180;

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
        if (clear) EXPECT_GE(chip->y, kNotificationsFoot) << chip->y;
        else EXPECT_LT(chip->y, kNotificationsFoot) << chip->y;
        EXPECT_EQ(whole.stop(), 0);
    }
}

// The panel chosen from the tray icon's menu, in a tray at the top right:
// it opens by the pointer, on the icon, under the notifications of a server
// that shows them there unless it keeps clear of them.
TEST(WholeAppNotificationArea, ThePanelFromTheTrayKeepsClearOfTheNotifications) {
    struct Case {
        const char* server;
        const char* plasmaPosition;  // in Plasma's settings file; none when empty
        bool clear;
    };
    for (const Case& c : {Case{"xfce4-notifyd", "", true}, Case{"Plasma", "TopRight", true},
                          Case{"Plasma", "", false},  // by its applet, at the bottom right
                          Case{"fake-notification-server", "TopRight", false}}) {
        SCOPED_TRACE(std::string(c.server) + " " + c.plasmaPosition);
        TrayBar tray;
        ASSERT_TRUE(tray.started());
        PrivateBus bus;
        ASSERT_TRUE(bus.running());
        NotificationServerProcess notifications(bus.environment(), "actions,body", c.server);
        ASSERT_TRUE(notifications.ready());
        WholeApp whole(bus.environment());
        const auto config = whole.home.path() / ".config";
        if (*c.plasmaPosition)
            writeTextFile(config / "plasmanotifyrc", std::string("[Notifications]\nPopupPosition=") + c.plasmaPosition + "\n");
        ASSERT_TRUE(whole.start({{"XDG_CONFIG_HOME", config.string()}}));

        std::optional<ScreenWindow> icon;
        ASSERT_TRUE(eventually([&] { return (icon = trayIcon()).has_value(); }, 20));
        const auto [x, y] = icon->at({icon->width / 2, icon->height / 2});
        runTool({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
        ASSERT_TRUE(eventually([&] { return visibleAppWindows().size() == 2; }, 10)) << "no menu";
        // Below the version line: "Open at cursor", then "Open panel…".
        pressKey("Down");
        pressKey("Down");
        pressKey("Return");
        std::optional<ScreenWindow> panel;
        ASSERT_TRUE(eventually([&] { return (panel = visibleWindow("Quillaro")) && takesPointer(*panel); }, 20));
        if (c.clear) EXPECT_GE(panel->y, kNotificationsFoot) << panel->y;
        else EXPECT_LT(panel->y, kNotificationsFoot) << panel->y;
        EXPECT_EQ(whole.stop(), 0);
    }
}

}  // namespace
}  // namespace quillaro::testing
