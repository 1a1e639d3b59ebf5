// The screen changes under open windows (RandR on the private screen, as a
// laptop's lid or the display settings change it): the popup refits and its
// keys still answer the request it shows, and the alert chip comes back
// inside a smaller screen. Keys through xdotool; the helper prints the answer.
#include <gtest/gtest.h>

#include <string>

#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

// The window lies whole within a screen of this size.
bool inside(const ScreenWindow& window, int width, int height) {
    return window.x >= 0 && window.y >= 0 && window.x + window.width <= width && window.y + window.height <= height;
}

TEST(WholeAppScreenChange, ThePopupsKeysAnswerAfterTheScreenChangesUnderIt) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    struct Case {
        const char* opensOn;
        const char* changesTo;
        const char* key;
        const std::string& answer;
    } cases[] = {
        {"1440x900", "800x600", "Return", kPermissionAllowed},  // drawn smaller to fit
        {"1440x900", "800x600", "d", kPermissionDenied},
        {"800x600", "1440x900", "Return", kPermissionAllowed},  // drawn whole again
        {"1440x900", "1024x768", "Return", kPermissionAllowed},  // moved, still whole
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opensOn) + " → " + c.changesTo + ", " + c.key);
        ScreenMode screen(c.opensOn);
        ASSERT_TRUE(screen.applied());
        runTool({"/usr/bin/xdotool", "mousemove", "300", "250"});
        HookCall call = whole.sample("claude", "PermissionRequest.json", "s-" + std::to_string(++n), "npm test");
        ASSERT_TRUE(eventually(chipShows, 20));
        const auto opened = WholeApp::openPopup();
        ASSERT_TRUE(opened);
        ASSERT_TRUE(screen.change(c.changesTo));
        const int width = std::stoi(c.changesTo), height = std::stoi(std::string(c.changesTo).substr(std::string(c.changesTo).find('x') + 1));
        // Refitted to the new screen, and still taking the keyboard.
        std::optional<ScreenWindow> popup;
        ASSERT_TRUE(eventually(
            [&] {
                return (popup = settledWindow("Quillaro")) && inside(*popup, width, height) &&
                       (popup->width != opened->width || popup->x != opened->x || popup->y != opened->y);
            },
            20))
            << "the popup did not refit";
        pressKey(c.key);
        ASSERT_TRUE(eventually([&] { return call.ended(); }, 10)) << "the key did not answer";
        EXPECT_EQ(call.answer(), c.answer);
        ASSERT_TRUE(eventually(popupClosed, 10));
        ASSERT_TRUE(eventually([] { return !chipShows(); }, 20));
    }
    EXPECT_EQ(whole.stop(), 0);
}

// The chip shows by the pointer in the screen's far corner; the screen
// shrinks, and the chip is still there to click, inside it.
TEST(WholeAppScreenChange, TheAlertChipComesInsideAScreenThatShrinks) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    runTool({"/usr/bin/xdotool", "mousemove", "1300", "820"});
    HookCall call = whole.sample("claude", "PermissionRequest.json", "chip-1", "npm test");
    std::optional<ScreenWindow> chip;
    ASSERT_TRUE(eventually([&] { return (chip = settledWindow("Quillaro alert")).has_value(); }, 20));
    ASSERT_FALSE(inside(*chip, 800, 600)) << "the chip would fit the smaller screen anyway";
    ScreenMode screen("800x600");
    ASSERT_TRUE(screen.applied());
    EXPECT_TRUE(eventually([&] { return (chip = settledWindow("Quillaro alert")) && inside(*chip, 800, 600); }, 20))
        << "the chip was left off the screen";
    // A click on it opens the popup on the request, whose Return answers it.
    clickAt({chip->x + chip->width / 2, chip->y + chip->height / 2});
    ASSERT_TRUE(eventually([] {
        const auto popup = visibleWindow("Quillaro");
        return popup && takesPointer(*popup) && hasKeyboard(*popup);
    }, 20));
    lookAtThePopup();
    pressKey("Return");
    ASSERT_TRUE(eventually([&] { return call.ended(); }, 10));
    EXPECT_EQ(call.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
