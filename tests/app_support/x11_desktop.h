// What the tests on the private X desktop share: xdotool, and a platform
// whose keys, windows, screens and outside input are the real X11 ones.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QPoint>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/platform/fake/fake_platform.h"
#include "app/platform/linux/qt_screens.h"
#include "app/platform/linux/x11_global_keys.h"
#include "app/platform/linux/x11_outside_input.h"
#include "app/platform/linux/x11_window_system.h"
#include "e2e/child_process.h"

namespace quillaro::testing {

inline bool xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess tool(argv, {});
    return tool.exitCode() == 0;
}

// Presses the left button at `from`, moves past the drag threshold, then to
// `to`, and lets go there; each step once the pointer has come.
inline bool dragWithMouse(QPoint from, QPoint to) {
    auto move = [](QPoint p) {
        return xdotool({"mousemove", std::to_string(p.x()), std::to_string(p.y())}) &&
               QTest::qWaitFor([&] { return QCursor::pos() == p; }, 20000);
    };
    if (!move(from) || !xdotool({"mousedown", "1"})) return false;
    QCoreApplication::processEvents();
    if (!move(from + QPoint(4, 0))) return false;
    QCoreApplication::processEvents();
    if (!move(to)) return false;
    QCoreApplication::processEvents();
    return xdotool({"mouseup", "1"});
}

// The X server's keyboard layout ("us", "fr", "de"…) while it lives; "us" after.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const std::string& layout) : applied_(set(layout)) {}
    ~KeyboardLayout() { set("us"); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;
    bool applied() const { return applied_; }

private:
    static bool set(const std::string& layout) {
        ChildProcess tool({"/usr/bin/setxkbmap", "-layout", layout}, {});
        return tool.exitCode() == 0;
    }
    bool applied_;
};

// The real X11 services in place of their fakes; the others stay fakes.
inline void useX11(quillaro::app::FakePlatform& fakes) {
    using namespace quillaro::app;
    fakes.platform.keys = std::make_unique<X11GlobalKeys>();
    fakes.platform.windows = std::make_unique<X11WindowSystem>();
    fakes.platform.screens = std::make_unique<QtScreens>();
    fakes.platform.outside = std::make_unique<X11OutsideInput>();
}

}  // namespace quillaro::testing
