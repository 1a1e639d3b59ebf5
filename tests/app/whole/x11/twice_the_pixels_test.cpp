// Quillaro at twice the pixels (Qt's scale factor 2) on the private desktop,
// which has no compositor: the alert's glow and chip, then the popup, each
// show cut to what they paint, and a key in the popup answers the request.
// The desktop's 1440x900 pixels are then 720x450 points, narrower than the
// popup's canvas: it is drawn smaller, whole on the screen, and answers keys
// and clicks where it is drawn.
#include <gtest/gtest.h>

#include <xcb/shape.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cmath>

#include "app/whole/x11/whole_app.h"
#include "app/windows/window_placement.h"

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

// The share of the pixels of `area` (screen pixels) that differ from `before`.
double changedShare(const QRect& area, const QImage& before) {
    const QImage now = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QImage then = before.copy(area);
    int changed = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) changed += now.pixel(x, y) != then.pixel(x, y);
    return double(changed) / (area.width() * area.height());
}

TEST(WholeAppTwiceThePixels, TheAlertAndThePopupShowCutAndAnswer) {
    WholeApp whole(std::map<std::string, std::string>{{"QT_SCALE_FACTOR", "2"}});
    ASSERT_TRUE(whole.start());
    HookCall call = whole.sample("claude", "PermissionRequest.json", "t-1", "echo hello > out.txt");
    std::optional<ScreenWindow> chip;
    EXPECT_TRUE(eventually([&] { return (chip = visibleWindow("Quillaro alert")) && shownCut(*chip); }, 20));
    const QImage desktop = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(eventually([&] { return shownCut(*popup); }, 20));
    // The whole canvas 8 points inside the screen, the ring's card at the
    // front (right of the arrow, at the bar's height) drawn on it.
    const QRect screen(0, 0, desktop.width(), desktop.height());
    const QRect frame(popup->x, popup->y, popup->width, popup->height);
    EXPECT_TRUE(screen.adjusted(16, 16, -16, -16).contains(frame)) << popup->x << "," << popup->y << " "
                                                                    << popup->width << "x" << popup->height;
    const QRect card(frame.x() + frame.width() * 76 / 100, frame.y() + frame.height() * 32 / 100,
                     frame.width() * 16 / 100, frame.height() * 6 / 100);
    EXPECT_TRUE(eventually([&] { return changedShare(card.intersected(screen), desktop) > 0.8; }, 10));
    lookAtThePopup();
    pressKey("Return");
    EXPECT_EQ(call.answer(), kPermissionAllowed);

    // A click reaches the canvas drawn smaller: Deny, where it is drawn now.
    ASSERT_TRUE(eventually(popupClosed, 10));
    HookCall next = whole.sample("claude", "PermissionRequest.json", "t-2", "echo again > out.txt");
    ASSERT_TRUE(eventually(chipShows, 20));
    const auto again = WholeApp::openPopup();
    ASSERT_TRUE(again);
    const double scale = again->width / std::ceil(app::WindowPlacement::spotlightSize.width());
    clickAt({again->x + int(popupSpots::kDeny[0] * scale), again->y + int(popupSpots::kDeny[1] * scale)});
    EXPECT_EQ(next.answer(), kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
