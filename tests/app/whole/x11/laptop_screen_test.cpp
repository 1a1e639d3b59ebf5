// A laptop's screen: 1366 × 768 pixels at 150 % (QT_SCALE_FACTOR=1.5, 910 ×
// 512 points), under i3 with its bar at the foot. i3 sets no work area: only
// the bar's strut says where it is. Every window of Quillaro's lies on the
// screen above the bar, and a chat's own window opened from the popup by
// Ctrl+O takes the keyboard and closes by Escape or by Ctrl+W.
#include <gtest/gtest.h>

#include "app/whole/x11/tiling_window_manager.h"
#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

constexpr int kWidth = 1366;

class LaptopScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.applied());
        ASSERT_TRUE(i3_.running());
        ASSERT_TRUE(i3_.bar());
        barTop_ = i3_.bar()->y;
        ASSERT_GT(barTop_, 700) << "the bar is not at the screen's foot";
        ASSERT_TRUE(started_ = whole_.start());
    }
    void TearDown() override {
        if (started_) {
            EXPECT_EQ(whole_.stop(), 0);
        }
    }

    // The window lies on the screen above the bar, `margin` pixels of its own
    // (a transparent margin for its shadow) aside.
    ::testing::AssertionResult aboveTheBar(const ScreenWindow& w, int margin = 0) const {
        if (w.x + margin >= 0 && w.y + margin >= 0 && w.x + w.width - margin <= kWidth &&
            w.y + w.height - margin <= barTop_)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << w.width << "×" << w.height << " at " << w.x << "," << w.y
                                             << ", the bar's top at " << barTop_;
    }

    ScreenMode screen_{"1366x768"};
    TilingWindowManager i3_{TilingWindowManager::Bar::bottom};
    WholeApp whole_{{{"QT_SCALE_FACTOR", "1.5"}}};
    int barTop_ = 0;
    bool started_ = false;
};

TEST_F(LaptopScreen, AChatsWindowFitsAboveTheBarAndClosesByEscapeOrCtrlW) {
    HookCall request = whole_.sample("claude", "PermissionRequest.json", "l-1", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    for (const char* key : {"Escape", "ctrl+w"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(WholeApp::openPopup());
        pressKey("ctrl+o");
        std::optional<ScreenWindow> chat;
        ASSERT_TRUE(eventually([&] { return (chat = settledWindow("Quillaro session")).has_value(); }, 20));
        // Its card, 12 points inside the window, with the composer at its foot.
        EXPECT_TRUE(aboveTheBar(*chat, 18));
        ASSERT_TRUE(eventually([&] { return hasKeyboard(*chat); }, 10)) << "the chat's window has no keyboard";
        pressKey(key);
        EXPECT_TRUE(eventually([] { return !visibleWindow("Quillaro session"); }, 10)) << "it stayed open";
    }
    pressKey("ctrl+alt+space");
    EXPECT_TRUE(returnAnswers(request));
}

// Opened by the pointer low on the screen: 59 points above its foot, where
// the chip (48 high, 54 below the pointer) would still fit below it on the
// whole screen, over the bar.
TEST_F(LaptopScreen, WindowsOpenedLowOnTheScreenStayAboveTheBar) {
    runTool({"/usr/bin/xdotool", "mousemove", "700", "680"});
    HookCall request = whole_.sample("claude", "PermissionRequest.json", "l-2", "npm test");
    std::optional<ScreenWindow> chip;
    ASSERT_TRUE(eventually([&] { return (chip = settledWindow("Quillaro alert")).has_value(); }, 20));
    EXPECT_TRUE(aboveTheBar(*chip)) << "the chip";

    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(eventually([&] { return (popup = settledWindow("Quillaro")).has_value(); }, 20));
    EXPECT_TRUE(aboveTheBar(*popup)) << "the popup";
    EXPECT_TRUE(returnAnswers(request));
    ASSERT_TRUE(eventually(popupClosed, 10));

    ASSERT_TRUE(whole_.openPanel());
    std::optional<ScreenWindow> panel;
    ASSERT_TRUE(eventually([&] { return (panel = settledWindow("Quillaro")).has_value(); }, 20));
    EXPECT_TRUE(aboveTheBar(*panel)) << "the panel";
}

}  // namespace
}  // namespace quillaro::testing
