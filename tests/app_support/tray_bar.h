// trayer, an XEmbed tray host: a bar at the screen's top right, as high as
// one icon, there while this lives.
#pragma once

#include <string>

#include "e2e/child_process.h"

namespace quillaro::testing {

class TrayBar {
public:
    static constexpr int kWidth = 64, kHeight = 24;

    TrayBar()
        : process_({"/usr/bin/trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                    std::to_string(kWidth), "--height", std::to_string(kHeight)},
                   {}) {}
    bool started() const { return process_.started(); }
    // Whether the bar shows yet.
    static bool shows() {
        ChildProcess search({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "^trayer$"}, {});
        return !search.readToEnd(10).empty();
    }

private:
    ChildProcess process_;
};

}  // namespace quillaro::testing
