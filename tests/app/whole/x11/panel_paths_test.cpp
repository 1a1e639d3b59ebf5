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

// Presses Return until the held request is answered (Return waits half a
// second after a request shows).
bool returnAnswers(HookCall& request) {
    return eventually(
        [&] {
            pressKey("Return");
            return eventually([&] { return request.ended(); }, 1);
        },
        20);
}

TEST(WholeAppPanelPaths, OneDemoChatAfterAnother) {
    WholeApp whole(std::map<std::string, std::string>{{"QV_DEMO", "1"}});
    writeTextFile(whole.paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true, "demoSessions": true})");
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
    std::optional<ScreenWindow> chip;
    ASSERT_TRUE(eventually([&] { return (chip = visibleWindow("Quillaro alert")).has_value(); }, 20));
    // The chip takes the second chat's face once it has come.
    HookCall stop = whole.sample("claude", "Stop.json", "h-2");
    ASSERT_TRUE(eventually(
        [&, one = chip->width] { return (chip = visibleWindow("Quillaro alert")) && chip->width > one; }, 20));
    auto panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    for (const char* digit : {"1", "2", "1", "2"}) ASSERT_TRUE(pressAndSee(*panel, digit)) << digit;
    EXPECT_FALSE(permission.ended());
    EXPECT_FALSE(stop.ended());
    EXPECT_EQ(whole.stop(), 0);
}

// Clicked open, the chat's request is Return's, as it is when its digit opened it.
TEST(WholeAppPanelPaths, ReturnAllowsAChatOpenedWithTheMouse) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "c-1", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    auto panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    const QImage home = shownCard(*panel);
    clickAt(panel->at(panelSpots::kFirstChat));
    ASSERT_TRUE(eventually([&] { return shownCard(*panel) != home; }, 10));
    EXPECT_TRUE(returnAnswers(permission));
    EXPECT_EQ(permission.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// Pinned, the panel's digits and Return still do what its hints say.
TEST(WholeAppPanelPaths, APinnedPanelsKeysAct) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "p-1", "make install");
    ASSERT_TRUE(eventually(chipShows, 20));
    auto panel = panelWithKeyboard(whole);
    ASSERT_TRUE(panel);
    const QImage unpinned = shownCard(*panel);
    clickAt(panel->at(kPin));
    ASSERT_TRUE(eventually([&] { return shownCard(*panel) != unpinned; }, 10)) << "the pin shows pinned";
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    ASSERT_TRUE(pressAndSee(*panel, "1"));
    EXPECT_TRUE(returnAnswers(permission));
    EXPECT_EQ(permission.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
