// i3, a tiling window manager, in place of the desktop's own while a test
// runs, with or without its bar (i3bar) at the screen's foot.
#pragma once

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {

// The name of the window manager that runs now, as it gives it.
inline std::string windowManagerName() {
    const std::string check = runTool({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    const auto at = check.find("window id # ");
    if (at == std::string::npos) return "";
    const std::string name =
        runTool({"/usr/bin/xprop", "-id", check.substr(at + 12, check.find_first_of(",\n", at + 12) - at - 12),
                 "_NET_WM_NAME"});
    const auto open = name.find('"');
    return open == std::string::npos ? "" : name.substr(open + 1, name.rfind('"') - open - 1);
}

// i3 while it lives (its defaults otherwise, and no work area on the root
// window: i3 sets none); openbox again after.
class TilingWindowManager {
public:
    enum class Bar { none, bottom };

    // Its title bars and its bar are as tall as its font of `fontSize` points makes them.
    explicit TilingWindowManager(Bar bar = Bar::none, int fontSize = 8) {
        std::string config = "# i3 config file (v4)\nfont pango:monospace " + std::to_string(fontSize) + "\n";
        if (bar == Bar::bottom) config += "bar {\n  position bottom\n}\n";
        writeTextFile(config_.path() / "config", config);
        // Its log goes nowhere: on a busy machine it logs enough to fill a pipe
        // no one reads, and a window manager stuck writing it moves no window.
        i3_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1", "/usr/bin/i3", "--replace",
                                     "-c", (config_.path() / "config").string()},
            std::map<std::string, std::string>{});
        running_ = eventually([] { return windowManagerName() == "i3"; }, 20) &&
                   (bar == Bar::none || eventually([this] { return (bar_ = barWindow()).has_value(); }, 20));
    }
    ~TilingWindowManager() {
        i3_->signal(SIGTERM);
        i3_->signal(SIGCONT);  // a test that ended while it was paused
        i3_->exitCodeWithin(10);
        // Outlives this test, as the desktop's own did.
        runTool({"/bin/sh", "-c", "openbox >/dev/null 2>&1 &"});
        eventually([] { return windowManagerName() == "Openbox"; }, 20);
    }
    bool running() const { return running_; }
    // Stopped, as on an overloaded machine, it moves no window until it goes on.
    void pause() { i3_->signal(SIGSTOP); }
    void resume() { i3_->signal(SIGCONT); }
    // Where the bar shows, once it does.
    const std::optional<ScreenWindow>& bar() const { return bar_; }

private:
    static std::optional<ScreenWindow> barWindow() {
        const std::string found = runTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "^i3bar$"});
        if (found.empty()) return std::nullopt;
        ScreenWindow bar = shownWindow(found.substr(0, found.find('\n')));
        if (bar.height <= 0) return std::nullopt;
        return bar;
    }

    TempDir config_{"qv-i3"};
    std::unique_ptr<ChildProcess> i3_;
    bool running_ = false;
    std::optional<ScreenWindow> bar_;
};

}  // namespace quillaro::testing
