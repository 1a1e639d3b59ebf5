// The platform's X11 parts on a real X server: the pointer in the placement
// space and the cursor's picture, floating windows on every desktop, other
// programs' windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "app/platform/linux/qt_screens.h"
#include "app/platform/linux/x11_outside_input.h"
#include "app/platform/linux/x11_window_system.h"
#include "app_support/quillaro_process.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

std::string run(const std::vector<std::string>& argv) {
    ChildProcess tool(argv, {});
    std::string out = tool.readToEnd(20);
    tool.wait();
    return out;
}

TEST(X11Platform, ThePointerInThePlacementSpace) {
    QtScreens screens;
    ASSERT_FALSE(screens.screens().empty());
    const QRectF frame = screens.screens().front().frame;
    EXPECT_EQ(frame, QRectF(0, 0, 1440, 900));
    run({"/usr/bin/xdotool", "mousemove", "300", "200"});
    // y grows upward from the bottom of the primary screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screens.pointer() == QPointF(300, 700); }, 20000))
        << screens.pointer().x() << "," << screens.pointer().y();
}

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

// Where the display has the pointer.
QPoint pointerOnScreen() {
    xcb_connection_t* x = connection();
    auto* answer = xcb_query_pointer_reply(x, xcb_query_pointer(x, rootWindow()), nullptr);
    if (!answer) return {-1, -1};
    const QPoint at(answer->root_x, answer->root_y);
    std::free(answer);
    return at;
}

// Where the display has a window's top left corner, which the window
// manager may place otherwise than asked.
QPoint placeOnScreen(const QWidget& window) {
    xcb_connection_t* x = connection();
    auto* answer = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, static_cast<xcb_window_t>(window.winId()), rootWindow(), 0, 0), nullptr);
    if (!answer) return {-1, -1};
    const QPoint at(answer->dst_x, answer->dst_y);
    std::free(answer);
    return at;
}

// The cursor's picture is the one the display shows, and the display's word
// that it shows another (the pointer gone onto a window of another cursor)
// is counted, so that a picture taken serves until then.
TEST(X11Platform, TheCursorsPictureAndItsChangesAreTheDisplays) {
    X11OutsideInput input;
    // The pointer away from where the window shows, wherever an earlier test
    // left it: a window shown under the pointer changes the picture at once,
    // and the move onto it would change nothing.
    const QPoint away(100, 100);
    run({"/usr/bin/xdotool", "mousemove", std::to_string(away.x()), std::to_string(away.y())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointerOnScreen() == away; }, 20000));
    QWidget window;
    window.setCursor(Qt::CrossCursor);
    window.setGeometry(600, 300, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint place = placeOnScreen(window);
    ASSERT_FALSE(QRect(place, window.size()).contains(away));
    // The picture once the display has said it shows another, the pointer moved there.
    const auto pictureAt = [&](QPoint at) -> std::optional<QImage> {
        const uint64_t changes = input.cursorChanges();
        run({"/usr/bin/xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y())});
        if (!QTest::qWaitFor([&] { return input.cursorChanges() > changes; }, 20000)) return std::nullopt;
        auto cursor = input.cursor();
        return cursor ? std::optional(cursor->image) : std::nullopt;
    };
    const auto over = pictureAt(place + QPoint(100, 50));
    const auto elsewhere = pictureAt(away);
    ASSERT_TRUE(over && elsewhere);
    EXPECT_NE(*over, *elsewhere);
    EXPECT_EQ(pictureAt(place + QPoint(50, 20)), over);
}

TEST(X11Platform, AFloatingWindowShowsOnEveryDesktopOutOfTheTaskBarWithoutTakingTheKeyboard) {
    X11WindowSystem system;
    QWidget window;
    system.makeFloating(window, WindowSystem::Listing::hidden);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string id = std::to_string(window.winId());
    std::string hints = run({"/usr/bin/xprop", "-id", id, "WM_HINTS"});
    EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
    EXPECT_FALSE(system.isComposited());  // no compositor on the test desktop
    // Hidden, the window manager forgets its state; shown again, it has it
    // again. (openbox keeps "sticky" as the desktop of every desktop.)
    for (int shown = 0; shown < 2; ++shown) {
        const std::string state = run({"/usr/bin/xprop", "-id", id, "_NET_WM_STATE"});
        for (const char* wanted : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            EXPECT_NE(state.find(wanted), std::string::npos) << wanted << " in " << state;
        EXPECT_NE(run({"/usr/bin/xprop", "-id", id, "_NET_WM_DESKTOP"}).find("4294967295"), std::string::npos);
        window.hide();
        QTest::qWait(300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Its own window is never one to hand the keyboard back to; this process's window is found by its id.
    EXPECT_NE(system.activeWindow(), std::optional<WindowSystem::WindowId>(window.winId()));
    EXPECT_EQ(system.windowOf({int(::getpid())}), std::optional<WindowSystem::WindowId>(window.winId()));
    EXPECT_EQ(system.windowOf({}), std::nullopt);
}

// A window listed in the task bar floats above the others on its own desktop only.
TEST(X11Platform, AFloatingWindowInTheTaskBarStaysOnItsDesktop) {
    X11WindowSystem system;
    QWidget window;
    system.makeFloating(window, WindowSystem::Listing::taskbar);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string id = std::to_string(window.winId());
    const std::string state = run({"/usr/bin/xprop", "-id", id, "_NET_WM_STATE"});
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    EXPECT_EQ(state.find("SKIP"), std::string::npos) << state;
    EXPECT_EQ(run({"/usr/bin/xprop", "-id", id, "_NET_WM_DESKTOP"}).find("4294967295"), std::string::npos);
}

// The window manager's frame around a window, once it has framed it.
std::optional<xcb_window_t> frameOf(const QWidget& window) {
    xcb_connection_t* x = connection();
    auto* tree = xcb_query_tree_reply(x, xcb_query_tree(x, static_cast<xcb_window_t>(window.winId())), nullptr);
    if (!tree) return std::nullopt;
    const xcb_window_t parent = tree->parent, root = tree->root;
    std::free(tree);
    if (parent == root) return std::nullopt;
    return parent;
}

using Shape = std::vector<std::tuple<int, int, int, int>>;

Shape inputShape(xcb_window_t window) {
    xcb_connection_t* x = connection();
    auto* answer = xcb_shape_get_rectangles_reply(x, xcb_shape_get_rectangles(x, window, XCB_SHAPE_SK_INPUT), nullptr);
    Shape shape;
    if (!answer) return shape;
    const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(answer);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(answer); ++i)
        shape.emplace_back(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    std::free(answer);
    return shape;
}

TEST(X11Platform, AWindowIgnoringTheMouseEmptiesTheInputOfItsFrameUntilItTakesTheMouseAgain) {
    X11WindowSystem system;
    QWidget window;
    system.makeFloating(window, WindowSystem::Listing::hidden);
    window.setGeometry(300, 200, 200, 100);
    window.show();
    // Framed, and the frame sized to the window: its input is all of it.
    const Shape framed{{0, 0, 200, 100}};
    std::optional<xcb_window_t> frame;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (frame = frameOf(window)) && inputShape(*frame) == framed; }, 20000));

    // The window manager may set the frame's shape again as it sees the
    // window's own emptied: the frame is emptied again then.
    system.setIgnoresMouse(window, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputShape(*frame).empty(); }, 20000)) << inputShape(*frame).size();
    // Hidden and shown again, it gets a new frame, emptied as well.
    window.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frameOf(window); }, 20000));
    window.show();
    std::optional<xcb_window_t> again;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (again = frameOf(window)).has_value(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputShape(*again).empty(); }, 20000));

    // Taking the mouse again gives the frame back the input it had.
    system.setIgnoresMouse(window, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inputShape(*again) == framed; }, 20000)) << inputShape(*again).size();
}

// Asked as each window shows, whether a compositor runs is known without a
// word with the display: it follows the compositor's selection as another
// client takes it and lets it go, and answers at once while the display
// serves another client alone.
TEST(X11Platform, WhetherACompositorRunsIsKnownWithoutAskingTheDisplay) {
    X11WindowSystem system;
    EXPECT_FALSE(system.isComposited());
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    auto* selection = xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, 13, "_NET_WM_CM_S0"), nullptr);
    ASSERT_NE(selection, nullptr);
    const xcb_window_t owner = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(other, owner, selection->atom, XCB_CURRENT_TIME);
    std::free(selection);
    xcb_flush(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return system.isComposited(); }, 20000));

    // The display held by the other client for a second.
    std::free(xcb_get_input_focus_reply(other, (xcb_grab_server(other), xcb_get_input_focus(other)), nullptr));
    std::thread holder([other] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(system.isComposited());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(250));
    holder.join();

    // The owner gone with its client, no compositor runs.
    xcb_disconnect(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !system.isComposited(); }, 20000));
}

}  // namespace
}  // namespace quillaro::testing
