// Each notification server shows its notifications where its settings say:
// xfce4-notifyd through Xfconf, MATE's daemon through GSettings, Plasma,
// dunst and lxqt-notificationd in their files; any other at the top right,
// where almost all show. With the pointer there, the alert chip and the
// panel show clear of them.
#include <gtest/gtest.h>

#include <QRect>

#include "app/whole/x11/whole_app.h"
#include "app_support/notification_server_process.h"
#include "app_support/private_bus.h"

namespace quillaro::testing {
namespace {

// 180 high: the notifications' room at the top of the 900-high screen.
constexpr int kNotificationsFoot = 180;

// MATE's daemon's setting, as its schema declares it, compiled into `folder`.
bool installMateSchema(const std::filesystem::path& folder) {
    writeTextFile(folder / "org.mate.NotificationDaemon.gschema.xml", R"(<schemalist>
  <schema id="org.mate.NotificationDaemon" path="/org/mate/notification-daemon/">
    <key name="popup-location" type="s"><default>'top_right'</default></key>
  </schema>
</schemalist>
)");
    runTool({"/usr/bin/glib-compile-schemas", folder.string()});
    return std::filesystem::exists(folder / "gschemas.compiled");
}

// The chip by the pointer in each server's corner, its notifications there
// in 420 × 180 (screen coordinates) moved in by the offset its settings give.
TEST(WholeAppNotificationArea, TheChipKeepsClearOfEachServersNotifications) {
    struct Case {
        const char* server;
        const char* vendor;
        std::vector<std::pair<std::string, std::string>> files;  // under the configuration folder
        std::pair<int, int> pointer;
        QRect notifications;
    };
    const Case cases[] = {
        {"dunst", "knopwob", {{"dunst/dunstrc", "[global]\n    origin = top-right\n    offset = (10, 300)\n"}},
         {1400, 330}, {1010, 300, 420, 180}},
        {"Notification Daemon", "MATE",
         {{"glib-2.0/settings/keyfile", "[org/mate/notification-daemon]\npopup-location='bottom_left'\n"}},
         {40, 880}, {0, 720, 420, 180}},
        {"lxqt-notificationd", "lxqt.org", {{"lxqt/notifications.conf", "[General]\nplacement=top-left\n"}},
         {40, 30}, {0, 0, 420, 180}},
        {"xfce4-notifyd", "Xfce", {}, {1400, 30}, {1020, 0, 420, 180}},
        {"fake-notification-server", "Quillaro tests", {}, {1400, 30}, {1020, 0, 420, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        PrivateBus bus;
        ASSERT_TRUE(bus.running());
        NotificationServerProcess notifications(bus.environment(), "actions,body", c.server, c.vendor);
        ASSERT_TRUE(notifications.ready());
        WholeApp whole(bus.environment());
        writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true, "alertChip": true})");
        const auto config = whole.home.path() / ".config";
        for (const auto& [file, text] : c.files) writeTextFile(config / file, text);
        const auto schemas = whole.home.path() / "schemas";
        ASSERT_TRUE(installMateSchema(schemas));
        // No settings of this machine's own: only the test's.
        ASSERT_TRUE(whole.start({{"XDG_CONFIG_HOME", config.string()},
                                 {"XDG_CONFIG_DIRS", (whole.home.path() / "no-such-folder").string()},
                                 {"GSETTINGS_BACKEND", "keyfile"},
                                 {"GSETTINGS_SCHEMA_DIR", schemas.string()}}));
        runTool({"/usr/bin/xdotool", "mousemove", std::to_string(c.pointer.first), std::to_string(c.pointer.second)});
        HookCall call = whole.sample("claude", "PermissionRequest.json", "c-1", "npm test");
        ASSERT_TRUE(notifications.next("notify", 30));
        std::optional<ScreenWindow> chip;
        ASSERT_TRUE(eventually([&] { return (chip = visibleWindow("Quillaro alert")).has_value(); }, 20));
        const QRect shown(chip->x, chip->y, chip->width, chip->height);
        EXPECT_FALSE(shown.intersects(c.notifications)) << chip->x << "," << chip->y;
        // Still by the pointer: moved past the notifications, and no further.
        EXPECT_LT(std::abs(shown.center().y() - c.pointer.second), 300) << chip->y;
        EXPECT_EQ(whole.stop(), 0);
    }
}

// The panel chosen from the tray icon's menu, in a tray at the top right:
// it opens by the pointer, on the icon, under the notifications of a server
// that shows them there unless it keeps clear of them; Plasma's settings
// file is Plasma's alone.
TEST(WholeAppNotificationArea, ThePanelFromTheTrayKeepsClearOfTheNotifications) {
    struct Case {
        const char* server;
        const char* plasmaPosition;  // in Plasma's settings file; none when empty
        bool clear;
    };
    for (const Case& c : {Case{"xfce4-notifyd", "", true}, Case{"Plasma", "TopRight", true},
                          Case{"Plasma", "", false},  // by its applet, at the bottom right
                          Case{"fake-notification-server", "BottomLeft", true}}) {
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
