// A laptop's screen: 1366 × 768 pixels at 150 % (QT_SCALE_FACTOR=1.5, 910 ×
// 512 points), under i3 with its bar at the foot. i3 sets no work area: only
// the bar's strut says where it is. Every window of Quillaro's lies on the
// screen above the bar, and a chat's own window opened from the popup by
// Ctrl+O takes the keyboard and closes by Escape or by Ctrl+W; the
// onboarding, too large for it, is drawn smaller and works as drawn.
#include <gtest/gtest.h>

#include "app/whole/x11/tiling_window_manager.h"
#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

constexpr int kWidth = 1366;

class LaptopScreen : public ::testing::Test {
protected:
    // i3's font larger than its own by default, as a desktop's monospaced face
    // may draw it: its title bars (a new window's first place a title bar
    // lower among them) and its bar are taller.
    explicit LaptopScreen(int i3Font = 11) : i3_(TilingWindowManager::Bar::bottom, i3Font) {}
    void SetUp() override {
        ASSERT_TRUE(screen_.applied());
        ASSERT_TRUE(i3_.running());
        ASSERT_TRUE(i3_.bar());
        barTop_ = i3_.bar()->y;
        ASSERT_GT(barTop_, 700) << "the bar is not at the screen's foot";
        ASSERT_TRUE(started_ = whole_.start(startEnvironment()));
    }
    virtual std::map<std::string, std::string> startEnvironment() const { return {}; }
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
    TilingWindowManager i3_;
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

// The onboarding on the same screen, opened as the program starts. Its
// 680 × 560 points do not fit above the bar: the window is smaller and draws
// its whole content smaller, where clicks and keys reach it as drawn.
class LaptopScreenOnboarding : public LaptopScreen {
protected:
    LaptopScreenOnboarding() : LaptopScreen(8) {}
    std::map<std::string, std::string> startEnvironment() const override { return {{"QV_ONBOARDING", ""}}; }

    // Where a point of the content (680 × 560, y down) shows on the screen.
    static std::pair<int, int> drawn(const ScreenWindow& window, double x, double y) {
        const double k = std::min(window.width / 680.0, window.height / 560.0);
        return {window.x + int(std::lround(x * k)), window.y + int(std::lround(y * k))};
    }
    // Whether a primary button's cream shows there (the dark card or a
    // disabled button's faded cream does not).
    static bool cream(std::pair<int, int> spot) {
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, spot.first - 1, spot.second - 1, 3, 3).toImage();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (const QColor c = shown.pixelColor(x, y); c.red() < 190 || c.green() < 180 || c.blue() < 160)
                    return false;
        return true;
    }
    // The shortcut as saved.
    std::string savedShortcut() const { return readTextFile(whole_.paths.appSupport() / "defaults.json"); }
};

// The steps' main buttons, 7 points below each one's top, clear of its title
// and inside its rounded ends: "Let's go" on the first card, "Continue" (or
// the wider "Connect …") at the right of the agents card, and "Continue" on
// the shortcut card, which ends 20 points further left, clear of the other.
constexpr double kLetsGo[] = {340, 397};
constexpr double kAgentsContinue[] = {598, 425};
constexpr double kShortcutContinue[] = {496, 421};
// Nothing but the card between the shortcut step's status line and its buttons.
constexpr double kCardGround[] = {340, 380};

TEST_F(LaptopScreenOnboarding, FitsAboveTheBarAndTakesClicksAndKeysWhereItIsDrawn) {
    std::optional<ScreenWindow> window;
    ASSERT_TRUE(eventually([&] { return (window = settledWindow("Welcome to Quillaro")).has_value(); }, 20));
    EXPECT_TRUE(aboveTheBar(*window));
    EXPECT_LT(window->height, 560 * 1.5) << "drawn whole, it could not fit";
    auto at = [&](const double (&spot)[2]) { return drawn(*window, spot[0], spot[1]); };

    // A click where "Let's go" shows, after the intro, moves on to the agents.
    ASSERT_TRUE(eventually([&] { return cream(at(kLetsGo)); }, 20)) << "no \"Let's go\" where it should show";
    clickAt(at(kLetsGo));
    ASSERT_TRUE(eventually([&] { return cream(at(kAgentsContinue)) && !cream(at(kLetsGo)); }, 20))
        << "the click did not reach the button";

    // Return reaches the window: its main button, which first connects the
    // agents found on this computer, if any, then moves on.
    auto shortcutStep = [&] { return cream(at(kShortcutContinue)) && !cream(at(kAgentsContinue)); };
    ASSERT_TRUE(eventually(
        [&] {
            pressKey("Return");
            return eventually(shortcutStep, 5);
        },
        30))
        << "Return did not reach the agents card";

    // Tab puts the ring on "Change shortcut", Space presses it: the recorder
    // takes the keyboard (and "Continue" waits), and records what is pressed next.
    const std::string before = savedShortcut();
    pressKey("Tab");
    pressKey("space");
    ASSERT_TRUE(eventually([&] { return !cream(at(kShortcutContinue)); }, 20)) << "the recorder did not start";
    pressKey("ctrl+alt+k");
    EXPECT_TRUE(eventually([&] { return cream(at(kShortcutContinue)); }, 20)) << "the recorder did not end";
    EXPECT_TRUE(eventually([&] { return savedShortcut().find("\"K\"") != std::string::npos; }, 10))
        << "saved: " << savedShortcut() << " (was " << before << ")";

    // Dragged by the card's ground, the window follows the pointer, also when
    // the window manager moves it only after the drag: each motion is told
    // where the pointer is on the screen, not where the window was asked to go.
    const auto from = at(kCardGround);
    ASSERT_TRUE(dragWithMouse({from.first, from.second}, {from.first - 120, from.second - 4}, [&] { i3_.pause(); }));
    i3_.resume();
    std::optional<ScreenWindow> moved;
    EXPECT_TRUE(eventually([&] { return (moved = settledWindow("Welcome to Quillaro")) && moved->x == window->x - 120; }, 10))
        << "the window stayed at " << (moved ? moved->x : -1) << " from " << window->x;
}

}  // namespace
}  // namespace quillaro::testing
