// Each notification server shows its notifications where its settings say:
// xfce4-notifyd through Xfconf, MATE's daemon through GSettings, Plasma,
// dunst and lxqt-notificationd in their files (a dunst started with a file
// of its own, in that file); any other at the top right, where almost all
// show. With the pointer there, the alert chip and the panel show clear of
// them, and clear of the notification a real server shows for the alert,
// as large as it is.
#include <gtest/gtest.h>

#include <QRect>

#include <filesystem>
#include <string>
#include <vector>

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
        // A long command: its notification wraps it over more lines than one of the room's holds.
        HookCall call = whole.sample("claude", "PermissionRequest.json", "c-1", "npm run build -- --mode production && npm run test:e2e -- --reporter=dot --retries=2 && ./scripts/deploy.sh staging --wait --timeout 600");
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

// The real dunst, started with a settings file of its own that puts its
// notifications at the bottom left (its usual file says the top right),
// and the real lxqt-notificationd at its bottom right, whose notification
// of a request, with its buttons, is taller than the room kept for one:
// with the pointer in their corner, the chip ends up clear of the
// notification they show for the alert.
TEST(WholeAppNotificationArea, TheChipKeepsClearOfWhatARealServerShows) {
    struct Case {
        const char* server;
        std::vector<std::string> command;  // "CONFIG" stands for the test's configuration folder
        std::vector<std::pair<std::string, std::string>> files;  // under that folder
        std::pair<int, int> pointer;
        const char* windowClass;  // of the server's notifications
    };
    const Case cases[] = {
        {"dunst -config FILE",
         {"/usr/bin/dunst", "-config", "CONFIG/mine.conf"},
         {{"dunst/dunstrc", "[global]\n    origin = top-right\n"},
          {"mine.conf", "[global]\n    origin = bottom-left\n    offset = (10, 40)\n"}},
         {40, 860},
         "Dunst"},
        {"lxqt-notificationd", {"/usr/bin/lxqt-notificationd"}, {{"lxqt/notifications.conf", "[General]\nplacement=bottom-right\n"}},
         {1400, 880},
         "lxqt-notificationd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        if (!std::filesystem::exists(c.command.front())) {
            ADD_FAILURE() << c.command.front() << " is not installed: scripts/deps.sh test";
            continue;
        }
        PrivateBus bus;
        ASSERT_TRUE(bus.running());
        WholeApp whole(bus.environment());
        writeTextFile(whole.paths.settingsFile(), R"({"systemNotificationsEnabled": true, "alertChip": true})");
        const auto config = whole.home.path() / ".config";
        for (const auto& [file, text] : c.files) writeTextFile(config / file, text);
        auto environment = bus.environment();
        environment["XDG_CONFIG_HOME"] = config.string();
        std::vector<std::string> command;
        for (std::string word : c.command) {
            if (const size_t at = word.find("CONFIG"); at != std::string::npos) word.replace(at, 6, config.string());
            command.push_back(word);
        }
        ChildProcess server(command, environment);
        ASSERT_TRUE(eventually(
            [&] {
                ChildProcess asked({"/usr/bin/gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                    "--object-path", "/org/freedesktop/DBus", "--method",
                                    "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.Notifications"},
                                   bus.environment());
                return asked.readToEnd(10).find("true") != std::string::npos;
            },
            20))
            << "the server did not start";
        ASSERT_TRUE(whole.start({{"XDG_CONFIG_HOME", config.string()}}));
        runTool({"/usr/bin/xdotool", "mousemove", std::to_string(c.pointer.first), std::to_string(c.pointer.second)});
        // A long command: its notification wraps it over more lines than one of the room's holds.
        HookCall call = whole.sample("claude", "PermissionRequest.json", "c-1", "npm run build -- --mode production && npm run test:e2e -- --reporter=dot --retries=2 && ./scripts/deploy.sh staging --wait --timeout 600");
        std::optional<ScreenWindow> notification, chip;
        ASSERT_TRUE(eventually(
            [&] {
                const std::string found =
                    runTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", std::string("^") + c.windowClass + "$"});
                if (found.empty()) return false;
                notification = shownWindow(found.substr(0, found.find('\n')));
                return true;
            },
            20))
            << "no notification showed";
        const QRect shown(notification->x, notification->y, notification->width, notification->height);
        // The chip may show before the notification does, and moves off it as it shows.
        ASSERT_TRUE(eventually(
            [&] {
                chip = visibleWindow("Quillaro alert");
                return chip && !QRect(chip->x, chip->y, chip->width, chip->height).intersects(shown);
            },
            10))
            << "the chip at " << (chip ? chip->x : -1) << "," << (chip ? chip->y : -1) << " " << (chip ? chip->width : 0)
            << "x" << (chip ? chip->height : 0) << " is on the notification at " << shown.x() << "," << shown.y() << " "
            << shown.width() << "x" << shown.height();
        // Still by the pointer: moved past the notification (or the room kept for one), and no further.
        EXPECT_LT(std::abs(chip->y + chip->height / 2 - c.pointer.second), std::max(shown.height(), 180) + 120)
            << chip->y;
        EXPECT_EQ(whole.stop(), 0);
        server.signal(SIGTERM);
        server.wait();
    }
}

// The panel chosen from the tray icon's menu, in a tray at the top right:
// it opens by the pointer, on the icon, under the notifications of a server
// that shows them there unless it keeps clear of them; Plasma's settings
// file is Plasma's alone. At 150 % (960 × 600 points) there is no room for
// it under them: it opens beside them, its pin and close buttons in sight.
TEST(WholeAppNotificationArea, ThePanelFromTheTrayKeepsClearOfTheNotifications) {
    struct Case {
        const char* server;
        const char* plasmaPosition;  // in Plasma's settings file; none when empty
        bool clear;
        double scale = 1;
    };
    for (const Case& c : {Case{"xfce4-notifyd", "", true}, Case{"Plasma", "TopRight", true},
                          Case{"Plasma", "", false},  // by its applet, at the bottom right
                          Case{"fake-notification-server", "BottomLeft", true},
                          Case{"fake-notification-server", "", true, 1.5}}) {
        SCOPED_TRACE(std::string(c.server) + " " + c.plasmaPosition + " at " + std::to_string(c.scale));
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
        ASSERT_TRUE(whole.start({{"XDG_CONFIG_HOME", config.string()}, {"QT_SCALE_FACTOR", std::to_string(c.scale)}}));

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
        // The notifications' room at the screen's top right, in its pixels.
        const QRect room(int(1440 - 420 * c.scale), 0, int(420 * c.scale), int(kNotificationsFoot * c.scale));
        const bool onRoom = QRect(panel->x, panel->y, panel->width, panel->height).intersects(room);
        EXPECT_EQ(onRoom, !c.clear) << panel->width << "x" << panel->height << " at " << panel->x << "," << panel->y;
        EXPECT_EQ(whole.stop(), 0);
    }
}

}  // namespace
}  // namespace quillaro::testing
