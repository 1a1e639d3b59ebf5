// The platform's X11 parts on a real X server: the pointer in the placement
// space, floating windows on every desktop, other programs' windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <QtTest/QTest>

#include "app/platform/linux/qt_screens.h"
#include "app/platform/linux/x11_window_system.h"
#include "app_support/quillaro_process.h"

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

TEST(X11Platform, AFloatingWindowShowsOnEveryDesktopWithoutTakingTheKeyboard) {
    X11WindowSystem system;
    QWidget window;
    system.makeFloating(window);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string id = std::to_string(window.winId());
    EXPECT_NE(run({"/usr/bin/xprop", "-id", id, "_NET_WM_DESKTOP"}).find("4294967295"), std::string::npos);
    std::string hints = run({"/usr/bin/xprop", "-id", id, "WM_HINTS"});
    EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
    EXPECT_FALSE(system.isComposited());  // no compositor on the test desktop

    // Its own window is never one to hand the keyboard back to; this process's window is found by its id.
    EXPECT_NE(system.activeWindow(), std::optional<WindowSystem::WindowId>(window.winId()));
    EXPECT_EQ(system.windowOf({int(::getpid())}), std::optional<WindowSystem::WindowId>(window.winId()));
    EXPECT_EQ(system.windowOf({}), std::nullopt);
}

}  // namespace
}  // namespace quillaro::testing
