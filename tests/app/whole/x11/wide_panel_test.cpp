// The panel widened to its 720-point layout takes clicks across its whole
// width, and a file picked in the composer's dialog keeps the panel open.
// Clicks and keys through xdotool; the helpers print what happened.
#include <gtest/gtest.h>

#include <functional>

#include <fstream>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// From the card's top left corner (negative: from its right or bottom edge).
constexpr int kClose[] = {-23, 26};
constexpr int kExpand[] = {-95, 26};  // Expand, then Compact: left of the menu's ellipsis
constexpr int kAttach[] = {35, -33};

bool wide(const ScreenWindow& window) { return window.width >= 700; }

std::optional<ScreenWindow> panelWindow() { return visibleWindow("Quillaro"); }
// The panel once its resizing has ended, so that the next click lands on it.
std::optional<ScreenWindow> settledPanel() { return settledWindow("Quillaro"); }

// The held request's Allow button as the wide panel shows it: the rightmost
// amber of the window (the button's fill), found on the screen.
std::optional<std::pair<int, int>> allowButton(const ScreenWindow& window) {
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, window.x, window.y, window.width, window.height).toImage();
    auto amber = [&](int x, int y) {
        const QColor c = shown.pixelColor(x, y);
        return c.red() > 200 && c.green() > 130 && c.green() < 210 && c.blue() < 90;
    };
    int right = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (amber(x, y)) right = std::max(right, x);
    if (right < 0) return std::nullopt;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = std::max(0, right - 50); x <= right; ++x)
            if (amber(x, y)) {
                sumX += x;
                sumY += y;
                ++count;
            }
    return std::pair<int, int>{window.x + int(sumX / count), window.y + int(sumY / count)};
}

TEST(WholeAppWidePanel, EveryControlOfTheWidePanelTakesItsClick) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "w-1", "npm test");
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    pressKey("1");  // its chat, whose header offers Expand
    std::optional<ScreenWindow> shown;
    ASSERT_TRUE(eventually(
        [&] {
            clickAt(panel->at(kExpand));
            return eventually([&] { return (shown = settledPanel()) && wide(*shown); }, 2);
        },
        20));
    // Allow, far right of the compact width, answers the helper.
    std::optional<std::pair<int, int>> allow;
    ASSERT_TRUE(eventually([&] { return (allow = allowButton(*shown)) && allow->first > shown->x + 460; }, 10));
    EXPECT_TRUE(eventually(
        [&] {
            clickAt(*allow);
            return eventually([&] { return permission.ended(); }, 1);
        },
        20));
    EXPECT_EQ(permission.answer(), kPermissionAllowed);
    // Compact brings the panel back to its usual width; widened again, × closes
    // it. Each click waits for the panel to stand still: one made while it
    // still moves may miss it, and a miss closes it.
    auto clickUntil = [&](const int (&spot)[2], const std::function<bool()>& done) {
        return eventually(
            [&] {
                clickAt(shown->at(spot));
                return eventually(done, 2);
            },
            20);
    };
    ASSERT_TRUE(clickUntil(kExpand, [&] { return (shown = settledPanel()) && !wide(*shown); }));
    ASSERT_TRUE(clickUntil(kExpand, [&] { return (shown = settledPanel()) && wide(*shown); }));
    EXPECT_TRUE(clickUntil(kClose, [] { return !panelWindow(); }));
    EXPECT_EQ(whole.stop(), 0);
}

// The composer's paperclip opens the file dialog in the chat's project folder
// with the panel pinned: a click inside the dialog leaves the panel up, and
// the file picked there by its name alone goes with the reply.
TEST(WholeAppWidePanel, AFilePickedInTheDialogGoesWithTheReplyAndThePanelStays) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    const std::filesystem::path project = whole.home.path() / "shop";
    std::filesystem::create_directories(project);
    std::ofstream(project / "release-notes.txt") << "Fixed the login loop.\n";
    JSONValue payload = WholeApp::sampleValue("claude", "Stop.json", "a-1");
    payload.set("cwd", JSONValue::string(project.string()));
    HookCall stop = whole.hook("claude", "Stop", payload.compact());
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WholeApp::focusFirstChatsReply(*panel));
    clickAt(panel->at(kAttach));
    std::optional<ScreenWindow> dialog;
    ASSERT_TRUE(eventually([&] { return (dialog = visibleWindow("Choose images, PDFs or any files to send")).has_value(); }, 20));
    // A click inside the dialog is not one outside the panel.
    clickAt({dialog->x + dialog->width / 2, dialog->y + dialog->height / 2});
    ASSERT_FALSE(eventually([] { return !panelWindow(); }, 1.5)) << "the panel stays while the dialog shows";
    pressKey("alt+n");  // back to the file name's field ("File name:")
    typeText("release-notes.txt");
    pressKey("Return");
    ASSERT_TRUE(eventually([] { return !visibleWindow("Choose images, PDFs or any files to send"); }, 10));
    ASSERT_TRUE(panelWindow());
    clickAt(panel->at(panelSpots::kReplyField));
    typeText("See the notes.");
    pressKey("Return");
    const std::string answer = stop.answer();
    EXPECT_NE(answer.find("See the notes."), std::string::npos) << answer;
    EXPECT_NE(answer.find("release-notes.txt"), std::string::npos) << answer;
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
