// What the tests on the private X desktop share: xdotool, and a platform
// whose keys, windows, screens and outside input are the real X11 ones.
#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QPoint>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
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

// Presses the left button at `from`, moves past the drag threshold, then on
// to `to` in eight steps 2 ms apart, as a mouse reports a hand's motion, and
// lets go once the pointer has come. `held` runs once the button is down and
// the threshold passed, before the steps.
inline bool dragWithMouse(QPoint from, QPoint to, const std::function<void()>& held = {}) {
    auto arrived = [](QPoint p) { return QTest::qWaitFor([&] { return QCursor::pos() == p; }, 20000); };
    auto step = [](QPoint p) { return std::vector<std::string>{"mousemove", std::to_string(p.x()), std::to_string(p.y())}; };
    if (!xdotool(step(from)) || !arrived(from) || !xdotool({"mousedown", "1"})) return false;
    QCoreApplication::processEvents();
    const QPoint past = from + QPoint(4, 0);
    if (!xdotool(step(past)) || !arrived(past)) return false;
    QCoreApplication::processEvents();
    if (held) held();
    constexpr int kSteps = 8;
    std::vector<std::string> steps;
    for (int i = 1; i <= kSteps; ++i) {
        const auto next = step(past + (to - past) * i / kSteps);
        steps.insert(steps.end(), next.begin(), next.end());
        if (i < kSteps) steps.insert(steps.end(), {"sleep", "0.002"});
    }
    if (!xdotool(steps) || !arrived(to)) return false;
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
    // Switches to another layout, as the user does while programs run.
    bool change(const std::string& layout) { return set(layout); }

private:
    static bool set(const std::string& layout) {
        ChildProcess tool({"/usr/bin/setxkbmap", "-layout", layout}, {});
        return tool.exitCode() == 0;
    }
    bool applied_;
};

// The private screen at another size while it lives (RandR on its one
// output, with the mode added when the server lacks it), or without its
// output; back to the size it had after.
class ScreenMode {
public:
    // "800x600", or "off" to take the output away.
    explicit ScreenMode(const std::string& mode) : usual_(current()), applied_(set(mode)) {}
    ~ScreenMode() { set(usual_); }
    ScreenMode(const ScreenMode&) = delete;
    ScreenMode& operator=(const ScreenMode&) = delete;
    bool applied() const { return applied_; }
    // Another size, or "off", while it lives.
    bool change(const std::string& mode) { return set(mode); }

private:
    static inline const std::string kOutput = "screen";  // Xvfb's one output

    // The screen's size now, as "Screen 0: minimum 1 x 1, current 1440 x 900, …" says it.
    static std::string current() {
        ChildProcess tool({"/usr/bin/xrandr", "--current"}, {});
        const std::string out = tool.readToEnd(10);
        int width = 0, height = 0;
        const auto at = out.find("current ");
        if (at == std::string::npos || std::sscanf(out.c_str() + at, "current %d x %d", &width, &height) != 2)
            return "1440x900";
        return std::to_string(width) + "x" + std::to_string(height);
    }

    static bool xrandr(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"/usr/bin/xrandr"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess tool(argv, {});
        return tool.exitCode() == 0;
    }
    static bool set(const std::string& mode) {
        if (mode == "off") return xrandr({"--output", kOutput, "--off"});
        if (xrandr({"--output", kOutput, "--mode", mode})) return true;
        // Xvfb starts with only its first size: a mode of the size is made (the timings are any a monitor could take).
        const auto x = mode.find('x');
        const int width = std::stoi(mode.substr(0, x)), height = std::stoi(mode.substr(x + 1));
        const auto n = [](int v) { return std::to_string(v); };
        xrandr({"--newmode", mode, "60", n(width), n(width + 8), n(width + 16), n(width + 24), n(height), n(height + 1),
                n(height + 2), n(height + 3)});
        xrandr({"--addmode", kOutput, mode});
        return xrandr({"--output", kOutput, "--mode", mode});
    }
    std::string usual_;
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
