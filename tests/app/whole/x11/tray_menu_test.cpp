// The tray item's menu while the panel shows, in a real tray (trayer, an
// XEmbed tray host): a right click on the icon opens the menu over the
// panel, and its items act when chosen with the keys; closed without one,
// it leaves the panel with the keyboard.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// trayer's bar at the screen's top right, as high as an icon.
constexpr int kBarWidth = 64, kBarHeight = 24;

// The tray icon once it has docked in the bar.
std::optional<ScreenWindow> trayIcon() {
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    for (const ScreenWindow& window : visibleAppWindows())
        if (window.x >= screenWidth - kBarWidth && window.y + window.height <= kBarHeight && window.width > 0)
            return window;
    return std::nullopt;
}

// A window of Quillaro's that shows beside the panel and the icon: the menu.
std::optional<ScreenWindow> menuBeside(const ScreenWindow& panel, const ScreenWindow& icon) {
    for (const ScreenWindow& window : visibleAppWindows())
        if (window.id != panel.id && window.id != icon.id) return window;
    return std::nullopt;
}

TEST(WholeAppTrayMenu, ARightClickOnTheIconOpensTheMenuOverThePanel) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // chooses an item of the menu
    };
    // The menu starts with the version line, which cannot be chosen, and ends with "Quit Quillaro".
    for (const Case& c : {Case{"Quit Quillaro", {"Up", "Return"}}, Case{"Open at cursor", {"Down", "Return"}},
                          Case{"no item", {"Escape"}}}) {
        SCOPED_TRACE(c.name);
        ChildProcess tray({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                           std::to_string(kBarWidth), "--height", std::to_string(kBarHeight)},
                          {});
        ASSERT_TRUE(tray.started());
        WholeApp whole;
        ASSERT_TRUE(whole.start());
        std::optional<ScreenWindow> icon;
        ASSERT_TRUE(eventually([&] { return (icon = trayIcon()).has_value(); }, 20));
        auto panel = whole.openPanel();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));

        const auto [x, y] = icon->at({icon->width / 2, icon->height / 2});
        runTool({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
        std::optional<ScreenWindow> menu;
        ASSERT_TRUE(eventually([&] { return (menu = menuBeside(*panel, *icon)).has_value(); }, 10));
        // It stays: the panel's answer to the press does not close it a moment later.
        EXPECT_FALSE(eventually([&] { return !menuBeside(*panel, *icon); }, 1));

        for (const std::string& key : c.keys) pressKey(key);
        if (c.keys.front() == "Up") {
            EXPECT_EQ(whole.exitCodeWithin(20), 0);
        } else if (c.keys.front() == "Escape") {
            // The panel has the keyboard back.
            EXPECT_TRUE(eventually([&] { return !menuBeside(*panel, *icon) && hasKeyboard(*panel); }, 10));
            EXPECT_TRUE(visibleWindow("Quillaro"));
            EXPECT_EQ(whole.stop(), 0);
        } else {
            // The spotlight opens in the panel's place, in its own shape.
            EXPECT_TRUE(eventually(
                [&] {
                    const auto shown = visibleWindow("Quillaro");
                    return shown && shown->id == panel->id && shown->width != panel->width && !menuBeside(*panel, *icon);
                },
                20));
            EXPECT_EQ(whole.stop(), 0);
        }
    }
}

}  // namespace
}  // namespace quillaro::testing
