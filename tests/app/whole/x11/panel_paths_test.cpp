// The user's paths through the panel on the real program with real keys and
// clicks: one chat's page after another's (the demo chats, and real held
// requests), Return after a chat was opened with the mouse, and the keys of
// a pinned panel. The helpers print what the user's keys answered.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// The pin button of the panel's header on its home page, from the card's top left corner.
constexpr int kPin[] = {-95, 26};

QImage shownCard(const ScreenWindow& window) {
    return QGuiApplication::primaryScreen()->grabWindow(0, window.x, window.y, window.width, window.height).toImage();
}

// The panel as a second launch opens it, once it has the keyboard.
std::optional<ScreenWindow> panelWithKeyboard(WholeApp& whole) {
    auto panel = whole.openPanel();
    if (!panel || !eventually([&] { return hasKeyboard(*panel); }, 10)) return std::nullopt;
    return panel;
}

// Presses `key` and waits until the panel shows something else and still
// shows: a panel that crashed on its way there is gone.
bool pressAndSee(const ScreenWindow& panel, const std::string& key) {
    const QImage before = shownCard(panel);
    pressKey(key);
    return eventually([&] { return visibleWindow("Quillaro") && shownCard(panel) != before; }, 10);
}

// Quillaro showing its demo chats.
struct DemoApp : WholeApp {
    DemoApp() : WholeApp(std::map<std::string, std::string>{{"QV_DEMO", "1"}}) {
        writeTextFile(paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true, "demoSessions": true})");
    }
};

// Whether the dashboard's Sessions card draws the titles of its three
// chats (light letters on each dark card), not only their shadows.
bool drawsThreeChats(const ScreenWindow& panel) {
    const QImage card = shownCard(panel);
    constexpr int kCardStep = 54;  // a session card and the gap to the next
    for (int k = 0; k < 3; ++k) {
        bool lettered = false;
        const int middle = panelSpots::kFirstChat[1] + k * kCardStep;
        for (int y = middle - 6; y <= middle + 6 && !lettered; ++y)
            for (int x = 70; x <= 170 && !lettered; ++x) lettered = card.pixelColor(x, y).lightnessF() > 0.5;
        if (!lettered) return false;
    }
    return true;
}

// The popup shows in the panel's window between two openings of the panel
// and lays the hidden panel out at its own size, where the Sessions card
// has room for one chat: the panel opened again draws all three.
TEST(WholeAppPanelPaths, TheSessionsCardDrawsItsChatsAfterThePopup) {
    DemoApp whole;
    ASSERT_TRUE(whole.start());
    auto panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(eventually([&] { return drawsThreeChats(*panel); }, 10));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));
    panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(eventually([&] { return drawsThreeChats(*panel); }, 10));
    EXPECT_EQ(whole.stop(), 0);
}

TEST(WholeAppPanelPaths, OneDemoChatAfterAnother) {
    DemoApp whole;
    ASSERT_TRUE(whole.start());
    auto panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    // The working chat, then the one waiting with its quick replies, and back.
    for (const char* digit : {"3", "2", "1", "2", "4", "2"}) ASSERT_TRUE(pressAndSee(*panel, digit)) << digit;
    EXPECT_EQ(whole.stop(), 0);
}

TEST(WholeAppPanelPaths, AHeldRequestsChatThenAFinishedOnesDigit) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "h-1", "npm run build");
    ASSERT_TRUE(eventually(chipShows, 20));
    // The second chat has come once the service keeps it.
    HookCall stop = whole.sample("claude", "Stop.json", "h-2");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("h-2") != std::string::npos; }, 20));
    auto panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    for (const char* digit : {"1", "2", "1", "2"}) ASSERT_TRUE(pressAndSee(*panel, digit)) << digit;
    EXPECT_FALSE(permission.ended());
    EXPECT_FALSE(stop.ended());
    EXPECT_EQ(whole.stop(), 0);
}

// Return answers a chat's request when a click opened the chat, as when its
// digit did; and when a click pinned the panel, its digits and Return still
// do what its hints say.
TEST(WholeAppPanelPaths, ReturnAnswersAfterAClick) {
    struct Case {
        const char* name;
        const int (*click)[2];  // a spot of the card, as panelSpots gives them
        const char* digit;      // then typed, if any
    };
    for (const Case& c : {Case{"a chat's card clicked", &panelSpots::kFirstChat, nullptr},
                          Case{"the panel pinned", &kPin, "1"}}) {
        SCOPED_TRACE(c.name);
        WholeApp whole;
        ASSERT_TRUE(whole.start());
        HookCall permission = whole.sample("claude", "PermissionRequest.json", "c-1", "npm test");
        ASSERT_TRUE(eventually(chipShows, 20));
        auto panel = panelWithKeyboard(whole);
        ASSERT_TRUE(panel);
        const QImage before = shownCard(*panel);
        clickAt(panel->at(*c.click));
        ASSERT_TRUE(eventually([&] { return shownCard(*panel) != before; }, 10));
        ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
        if (c.digit) {
            ASSERT_TRUE(pressAndSee(*panel, c.digit));
        }
        EXPECT_TRUE(returnAnswers(permission));
        EXPECT_EQ(permission.answer(), kPermissionAllowed);
        EXPECT_EQ(whole.stop(), 0);
    }
}

}  // namespace
}  // namespace quillaro::testing
