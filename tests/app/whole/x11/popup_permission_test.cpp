// A permission request answered from the popup at the pointer: Claude Code's
// PermissionRequest is held, the glow and the alert chip show by the
// pointer, the shortcut opens the popup on that chat and a click on Allow
// (then, for the next request, on Deny) answers the helper.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

using popupSpots::kAllow;
using popupSpots::kDeny;
constexpr int kPointer[] = {700, 450};

bool near(const ScreenWindow& window, int x, int y, int margin) {
    return x >= window.x - margin && x < window.x + window.width + margin && y >= window.y - margin &&
           y < window.y + window.height + margin;
}

// Holds a request, sees its glow and chip by the pointer, opens the popup
// with the shortcut and clicks `button`; what the helper then prints.
std::string answeredFromThePopup(WholeApp& whole, const std::string& command, const int (&button)[2]) {
    runTool({"/usr/bin/xdotool", "mousemove", std::to_string(kPointer[0]), std::to_string(kPointer[1])});
    HookCall call = whole.sample("claude", "PermissionRequest.json", "p-1", command);
    EXPECT_TRUE(eventually(
        [] {
            auto glow = visibleWindow("Quillaro cursor glow");
            auto chip = visibleWindow("Quillaro alert");
            return glow && chip && near(*glow, kPointer[0], kPointer[1], 0) && near(*chip, kPointer[0], kPointer[1], 80);
        },
        20))
        << "the glow and the chip by the pointer";
    pressKey("ctrl+alt+space");
    std::optional<ScreenWindow> popup;
    EXPECT_TRUE(eventually([&] { return (popup = visibleWindow("Quillaro")) && takesPointer(*popup); }, 20));
    if (!popup) return "(no popup)";
    clickAt(popup->at(button));
    return call.answer();
}

TEST(WholeAppPopup, AllowAndDenyClickedInThePopupReachTheHelper) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(answeredFromThePopup(whole, "npm test", kAllow), kPermissionAllowed);
    ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro"); }, 10));
    EXPECT_EQ(answeredFromThePopup(whole, "npm run lint", kDeny),
              kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
