// The tray item's menu while the panel shows, in a real tray (trayer, an
// XEmbed tray host): a right click on the icon opens the menu over the
// panel, and its items act when chosen with the keys; closed without one,
// it leaves the panel with the keyboard.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "app_support/tray_bar.h"

namespace quillaro::testing {
namespace {

// A window of Quillaro's that shows beside the panel and the icon: the menu.
std::optional<ScreenWindow> menuBeside(const ScreenWindow& panel, const ScreenWindow& icon) {
    for (const ScreenWindow& window : visibleAppWindows())
        if (window.id != panel.id && window.id != icon.id) return window;
    return std::nullopt;
}

TEST(WholeAppTrayMenu, ARightClickOnTheIconOpensTheMenuOverThePanel) {
    enum class Then { quits, opensTheSpotlight, keepsThePanel };
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // typed into the menu
        Then then;
    };
    // The menu starts with the version line, which cannot be chosen, and ends with "Quit Quillaro".
    for (const Case& c : {Case{"Quit Quillaro", {"Up", "Return"}, Then::quits},
                          Case{"Open at cursor", {"Down", "Return"}, Then::opensTheSpotlight},
                          Case{"no item", {"Escape"}, Then::keepsThePanel}}) {
        SCOPED_TRACE(c.name);
        TrayBar tray;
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
        const auto menuShows = [&] { return menuBeside(*panel, *icon).has_value(); };
        ASSERT_TRUE(eventually(menuShows, 10));
        // It stays: the panel's answer to the press does not close it a moment later.
        EXPECT_FALSE(eventually([&] { return !menuShows(); }, 1));

        for (const std::string& key : c.keys) pressKey(key);
        switch (c.then) {
            case Then::quits: EXPECT_EQ(whole.exitCodeWithin(20), 0); continue;
            case Then::opensTheSpotlight:
                // In the panel's window, in its own shape.
                EXPECT_TRUE(eventually(
                    [&] {
                        const auto shown = visibleWindow("Quillaro");
                        return shown && shown->id == panel->id && shown->width != panel->width && !menuShows();
                    },
                    20));
                break;
            case Then::keepsThePanel:
                EXPECT_TRUE(eventually([&] { return !menuShows() && hasKeyboard(*panel); }, 10));
                EXPECT_TRUE(visibleWindow("Quillaro"));
                break;
        }
        EXPECT_EQ(whole.stop(), 0);
    }
}

}  // namespace
}  // namespace quillaro::testing
