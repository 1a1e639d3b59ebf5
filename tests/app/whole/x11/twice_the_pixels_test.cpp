// Quillaro at twice the pixels (Qt's scale factor 2) on the private desktop,
// which has no compositor: the alert's glow and chip, then the popup, each
// show cut to what they paint, and a key in the popup answers the request.
#include <gtest/gtest.h>

#include <xcb/shape.h>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// The X server's bounding shape of the window is a cut: something, but less than the window.
bool shownCut(const ScreenWindow& window) {
    xcb_connection_t* connection = x11Connection();
    auto* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, windowId(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (!reply) return false;
    qint64 area = 0;
    const auto* rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        area += qint64(rectangles[i].width) * rectangles[i].height;
    std::free(reply);
    return area > 0 && area < qint64(window.width) * window.height;
}

TEST(WholeAppTwiceThePixels, TheAlertAndThePopupShowCutAndAnswer) {
    WholeApp whole(std::map<std::string, std::string>{{"QT_SCALE_FACTOR", "2"}});
    ASSERT_TRUE(whole.start());
    HookCall call = whole.sample("claude", "PermissionRequest.json", "t-1", "echo hello > out.txt");
    std::optional<ScreenWindow> chip;
    EXPECT_TRUE(eventually([&] { return (chip = visibleWindow("Quillaro alert")) && shownCut(*chip); }, 20));
    const auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(eventually([&] { return shownCut(*popup); }, 20));
    pressKey("Return");
    EXPECT_EQ(call.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
