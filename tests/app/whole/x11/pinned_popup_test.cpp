// The popup's bar and its pin on the real program, with xdotool's pointer
// and keys: a press on the bar's last points beside the hub keeps the popup;
// a drag from there moves the window by exactly the pointer's way from the
// press and pins it; pinned, Escape leaves it open with the keyboard, and
// the shortcut still closes it.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

// The bar's last point at mid-height, from the popup's top left: in the
// hub's rectangle (the margin its shadow is drawn in), outside its disc.
constexpr int kBarEnd[] = {503, 144};

// Whether the popup is still open after a while in which it could have closed.
bool staysOpen() { return !eventually(popupClosed, 1.5); }

TEST(WholeAppPinnedPopup, TheBarBesideTheHubKeepsAndDragsThePopupWhichThenStaysOnEscape) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    const auto end = popup->at(kBarEnd);
    clickAt(end);
    EXPECT_TRUE(staysOpen()) << "a press on the bar closed the popup";

    ASSERT_TRUE(dragWithMouse({end.first, end.second}, {end.first + 64, end.second + 40}));
    std::optional<ScreenWindow> moved;
    EXPECT_TRUE(eventually(
        [&] { return (moved = settledWindow("Quillaro")) && moved->x == popup->x + 64 && moved->y == popup->y + 40; }, 10))
        << "moved by " << (moved ? moved->x - popup->x : 0) << "," << (moved ? moved->y - popup->y : 0);

    // Dragged, it is pinned: Escape typed into it leaves it open.
    ASSERT_TRUE(moved && hasKeyboard(*moved));
    pressKey("Escape");
    EXPECT_TRUE(staysOpen()) << "Escape closed the pinned popup";
    pressKey("ctrl+alt+space");
    EXPECT_TRUE(eventually(popupClosed, 10));
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
