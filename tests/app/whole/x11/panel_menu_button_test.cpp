// The panel's "…" button (its menu where there is no tray) lights under the
// pointer and goes dark again once its menu has closed with the pointer
// elsewhere: the menu took the pointer, so the button heard nothing of it
// leaving. Clicks and keys through xdotool; the button's look from the screen.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

constexpr int kMenu[] = {-59, 26};  // from the card's top right: left of Close

QImage buttonLook(const ScreenWindow& panel) {
    const auto [x, y] = panel.at(kMenu);
    return QGuiApplication::primaryScreen()->grabWindow(0, x - 13, y - 13, 26, 26).toImage();
}

// A window of Quillaro's that shows the menu: one with no name, under the card's button.
bool menuShows(const ScreenWindow& panel) {
    const auto [x, y] = panel.at(kMenu);
    for (const ScreenWindow& window : visibleAppWindows())
        if (window.id != panel.id && window.x <= x + 30 && window.y >= y && window.y <= y + 60) return true;
    return false;
}

TEST(WholeAppPanelMenuButton, TheMenuButtonIsDarkAgainAfterItsMenuClosed) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return (panel = settledWindow("Quillaro")).has_value(); }, 20));
    const std::pair<int, int> away{panel->x + panel->width / 2, panel->y + panel->height - 40};
    runTool({"/usr/bin/xdotool", "mousemove", std::to_string(away.first), std::to_string(away.second)});
    QImage rest;
    ASSERT_TRUE(eventually([&] {
        const QImage before = buttonLook(*panel);
        QTest::qWait(300);
        return (rest = buttonLook(*panel)) == before;
    }, 10));

    ASSERT_TRUE(eventually(
        [&] {
            clickAt(panel->at(kMenu));
            return eventually([&] { return menuShows(*panel); }, 2);
        },
        20));
    ASSERT_NE(buttonLook(*panel), rest) << "the button is not lit under the pointer";
    // The pointer leaves while the menu is open, and Escape closes the menu.
    runTool({"/usr/bin/xdotool", "mousemove", std::to_string(away.first), std::to_string(away.second)});
    pressKey("Escape");
    ASSERT_TRUE(eventually([&] { return !menuShows(*panel); }, 10));
    EXPECT_TRUE(eventually([&] { return buttonLook(*panel) == rest; }, 5)) << "the button stayed lit";
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
