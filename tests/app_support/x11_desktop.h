// What the tests on the private X desktop share: xdotool, and a platform
// whose keys, windows, screens and outside input are the real X11 ones.
#pragma once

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

// The real X11 services in place of their fakes; the others stay fakes.
inline void useX11(FakePlatform& fakes) {
    fakes.platform.keys = std::make_unique<X11GlobalKeys>();
    fakes.platform.windows = std::make_unique<X11WindowSystem>();
    fakes.platform.screens = std::make_unique<QtScreens>();
    fakes.platform.outside = std::make_unique<X11OutsideInput>();
}

}  // namespace quillaro::testing
