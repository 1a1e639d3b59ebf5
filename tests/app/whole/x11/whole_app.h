// The whole of Quillaro on the private desktop: the real program in a home
// of the test's own, real quillaro-hook processes run as an agent runs its
// hooks, and xdotool in place of the user's hands. Every wait polls for what
// the user would see (a window, the keyboard's owner, the helper's answer)
// with a deadline.
#pragma once

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/shell/single_instance.h"
#include "app_support/hook_call.h"
#include "app_support/quillaro_process.h"
#include "app_support/tray_bar.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"
#include "core/model/session_persistence.h"
#include "support/eventually.h"

namespace quillaro::testing {

// The positions the tests click, from the card's top left corner, as the
// panel lays them out at its usual 440 × 540.
namespace panelSpots {
// Home: the first chat of the Sessions card.
inline constexpr int kFirstChat[] = {121, 312};
// A chat: its reply field, 33 px above the card's foot. On the home page the
// same spot falls between the Sessions and Settings cards, so a click there
// before the chat shows does nothing.
inline constexpr int kReplyField[] = {243, -33};
// A chat's "Copy the whole chat" button, 89 px left of the card's right edge.
inline constexpr int kCopyChat[] = {-89, 74};
// The agents page: Claude Code's switch (on the home page, a spot of the
// Agents card, which opens that page), then "Connect" below its changes
// (ten hooks and the status line).
inline constexpr int kClaudeSwitch[] = {401, 193};
inline constexpr int kConnect[] = {373, 459};
}  // namespace panelSpots

// The popup's buttons, from the window's top left corner.
namespace popupSpots {
inline constexpr int kAllow[] = {453, 143};
inline constexpr int kDeny[] = {360, 143};
// The bar's attach button, with no chat in the popup, and its field.
inline constexpr int kAttach[] = {479, 144};
inline constexpr int kField[] = {200, 144};
// The hub beside the bar, which opens and closes the ring.
inline constexpr int kHub[] = {540, 144};
}  // namespace popupSpots

// What the helper prints for Claude Code when the user allows its request.
inline const std::string kPermissionAllowed =
    "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n";
// ... and when the user denies it.
inline const std::string kPermissionDenied =
    "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":"
    "{\"behavior\":\"deny\",\"message\":\"Denied from Quillaro.\"}}}\n";

struct ScreenWindow {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;

    // A spot of the window; negative coordinates count from the right or bottom edge.
    std::pair<int, int> at(const int (&spot)[2]) const {
        return {x + (spot[0] < 0 ? width + spot[0] : spot[0]), y + (spot[1] < 0 ? height + spot[1] : spot[1])};
    }
};

// A tool's output; its complaints (a window gone meanwhile) stay out of the test's log.
// The chats the program has saved, as it reads them back (its sessions file
// and the journal of the changes written beside it since), as one JSON array.
inline std::string savedChats(const QuillaroPaths& paths) {
    JSONValue::Array chats;
    for (const Session& chat : SessionPersistence(paths.sessionsFile()).load()) chats.push_back(toJSON(chat));
    return JSONValue::array(std::move(chats)).written();
}

inline std::string runTool(const std::vector<std::string>& argv) {
    std::vector<std::string> quiet{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null"};
    quiet.insert(quiet.end(), argv.begin(), argv.end());
    ChildProcess tool(quiet, {});
    return tool.readToEnd(10);
}

// Where window `id` shows its card, within any margin it keeps for a shadow.
inline ScreenWindow shownWindow(const std::string& id) {
    ScreenWindow window;
    window.id = id;
    std::istringstream lines(runTool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window.id}));
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const std::string& key) {
            return line.rfind(key, 0) == 0 ? std::optional<int>(std::stoi(line.substr(key.size()))) : std::nullopt;
        };
        if (auto v = value("X=")) window.x = *v;
        if (auto v = value("Y=")) window.y = *v;
        if (auto v = value("WIDTH=")) window.width = *v;
        if (auto v = value("HEIGHT=")) window.height = *v;
    }
    // A window with a margin for its shadow names it; its spots are the card's.
    const std::string extents = runTool({"/usr/bin/xprop", "-id", window.id, "_GTK_FRAME_EXTENTS"});
    int left = 0, right = 0, top = 0, bottom = 0;
    if (std::sscanf(extents.c_str(), "_GTK_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top, &bottom) == 4) {
        window.x += left;
        window.y += top;
        window.width -= left + right;
        window.height -= top + bottom;
    }
    return window;
}

// Every visible window of Quillaro's, named or not (its tray icon and menus have no X name).
inline std::vector<ScreenWindow> visibleAppWindows() {
    std::vector<ScreenWindow> windows;
    std::istringstream ids(runTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "^Quillaro$"}));
    for (std::string id; std::getline(ids, id);)
        if (!id.empty()) windows.push_back(shownWindow(id));
    return windows;
}

// The visible window whose whole name is `name`, if one shows.
inline std::optional<ScreenWindow> visibleWindow(const std::string& name) {
    std::string found = runTool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"});
    if (found.empty()) return std::nullopt;
    return shownWindow(found.substr(0, found.find('\n')));
}

// Quillaro's tray icon once it has docked in the tray bar.
inline std::optional<ScreenWindow> trayIcon() {
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    for (const ScreenWindow& window : visibleAppWindows())
        if (window.x >= screenWidth - TrayBar::kWidth && window.y + window.height <= TrayBar::kHeight) return window;
    return std::nullopt;
}

// The window once it stands still: the same place and size over a tenth of a
// second. A window still moving takes a click aimed at it somewhere else, or
// not at all.
inline std::optional<ScreenWindow> settledWindow(const std::string& name) {
    const auto before = visibleWindow(name);
    if (!before) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto after = visibleWindow(name);
    if (!after || after->x != before->x || after->y != before->y || after->width != before->width ||
        after->height != before->height)
        return std::nullopt;
    return after;
}

// The alert chip shows once a held request has reached Quillaro.
inline bool chipShows() { return visibleWindow("Quillaro alert").has_value(); }
inline bool popupClosed() { return !visibleWindow("Quillaro"); }

inline void clickAt(std::pair<int, int> spot) {
    runTool({"/usr/bin/xdotool", "mousemove", std::to_string(spot.first), std::to_string(spot.second), "click", "1"});
}

inline void typeText(const std::string& text) { runTool({"/usr/bin/xdotool", "type", "--delay", "5", text}); }
inline void pressKey(const std::string& key) { runTool({"/usr/bin/xdotool", "key", key}); }

inline xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t windowId(const ScreenWindow& window) { return static_cast<xcb_window_t>(std::stoul(window.id)); }

// Whether this window has the keyboard.
inline bool hasKeyboard(const ScreenWindow& window) {
    xcb_connection_t* connection = x11Connection();
    auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply) return false;
    const bool has = reply->focus == windowId(window);
    std::free(reply);
    return has;
}

// Takes the keyboard from every window, so that a window taking it later shows.
inline void dropKeyboard() {
    xcb_connection_t* connection = x11Connection();
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // a round trip
}

// Whether the window takes the pointer: the card lets clicks through while
// it opens (an empty input shape).
inline bool takesPointer(const ScreenWindow& window) {
    xcb_connection_t* connection = x11Connection();
    auto* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, windowId(window), XCB_SHAPE_SK_INPUT), nullptr);
    if (!reply) return false;
    const bool takes = xcb_shape_get_rectangles_rectangles_length(reply) > 0;
    std::free(reply);
    return takes;
}

// How many pixels of the screen's `area` pass `test`.
inline int screenPixelsWhere(const QRect& area, const std::function<bool(const QColor&)>& test) {
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) count += test(shown.pixelColor(x, y));
    return count;
}

// Whether the switch at `spot` shows on: its track turns green.
inline bool switchOn(std::pair<int, int> spot) {
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, spot.first - 14, spot.second - 3, 28, 6).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > c.red() + 40 && c.green() > c.blue() + 20) return true;
        }
    return false;
}

// A user looks at what the popup shows before pressing a key for it: a
// request takes no key until it has shown a moment with none pressed.
inline void lookAtThePopup() { std::this_thread::sleep_for(std::chrono::seconds(1)); }

// Presses Return until the held request is answered (Return waits half a
// second after a request shows).
inline bool returnAnswers(HookCall& request) {
    return eventually(
        [&] {
            pressKey("Return");
            return eventually([&] { return request.ended(); }, 1);
        },
        20);
}

// Quillaro in a home of its own, past its first start.
class WholeApp {
public:
    explicit WholeApp(std::map<std::string, std::string> environment = {}) : environment_(std::move(environment)) {
        writeTextFile(paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true})");
        // The panel opens beside the pointer: somewhere it fits whole.
        runTool({"/usr/bin/xdotool", "mousemove", "300", "250"});
    }

    // Claude Code installed in this home, as connecting finds it: its folder
    // and a stand-in for its program.
    void installClaude() const {
        std::filesystem::create_directories(home / ".claude");
        writeTextFile(home / ".local/bin/claude", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(home / ".local/bin/claude", std::filesystem::perms::owner_all);
    }

    // `extra` adds to the environment of this start alone.
    bool start(const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> environment = extra;
        environment.insert(environment_.begin(), environment_.end());
        app_ = std::make_unique<QuillaroProcess>(home.path(), environment);
        return waitForFile(paths.socketPath());
    }
    // Ends it with `signal`, as the desktop does at logout; its exit code.
    int stop(int signal = SIGTERM) {
        app_->process().signal(signal);
        return app_->process().exitCode();
    }
    pid_t pid() const { return app_->process().pid(); }
    // Takes away the sockets a killed program left in this home (or a copy
    // of its folder holds): a start replaces them, but start() waits for its own.
    void removeLeftSockets() const {
        std::filesystem::remove(paths.socketPath());
        std::filesystem::remove(app::SingleInstance::socketPath(paths));
    }
    // Stops it where it is and lets it go on, as a machine too busy to run it does.
    void pause() { app_->process().signal(SIGSTOP); }
    void resume() { app_->process().signal(SIGCONT); }
    // Its exit code once it has ended by itself; none (and killed) while it still runs after `seconds`.
    std::optional<int> exitCodeWithin(double seconds) { return app_->process().exitCodeWithin(seconds); }

    // A hook call through the helper, as an agent's settings would run it.
    HookCall hook(const std::string& agent, const std::string& event, const std::string& payload) {
        return HookCall::helper(home.path(), agent, event, payload);
    }
    // The real payload of one of an agent's hook events (tests/fixtures/agents),
    // as chat `id`'s, with its command replaced when one is given.
    static std::string samplePayload(const std::string& agent, const std::string& file, const std::string& id,
                                     const std::optional<std::string>& command = std::nullopt) {
        return sampleValue(agent, file, id, command).compact();
    }
    // That payload sent as its own event through the helper.
    HookCall sample(const std::string& agent, const std::string& file, const std::string& id,
                    const std::optional<std::string>& command = std::nullopt) {
        return HookCall::sample(home.path(), agent, file, id, command);
    }

    // Opens the popup with the global shortcut; its window once it has
    // settled (it takes clicks) and has the keyboard.
    static std::optional<ScreenWindow> openPopup() {
        pressKey("ctrl+alt+space");
        std::optional<ScreenWindow> popup;
        if (!eventually([&] { return (popup = visibleWindow("Quillaro")) && takesPointer(*popup) && hasKeyboard(*popup); },
                        20))
            return std::nullopt;
        return popup;
    }

    // Opens the panel the way a second launch does; its window once it takes clicks.
    std::optional<ScreenWindow> openPanel() {
        // It hands over to the running one and ends; one that keeps running found none.
        ChildProcess second({kQuillaro, "--home", home.path().string()}, {});
        if (second.exitCodeWithin(20) != 0) return std::nullopt;
        std::optional<ScreenWindow> panel;
        if (!eventually([&] { return (panel = visibleWindow("Quillaro")) && takesPointer(*panel); }, 20))
            return std::nullopt;
        return panel;
    }

    // From the panel's home: opens its first chat and clicks into its reply
    // field until the field shows it has the keyboard (its border takes the
    // Claude Code chat's orange). While the chat grows out of the home page
    // the spot may still be empty, and a click there only gives the panel
    // the keyboard, so each click waits for the look before the next.
    static bool focusFirstChatsReply(const ScreenWindow& panel) {
        dropKeyboard();
        const auto spot = panel.at(panelSpots::kReplyField);
        auto shown = [&] {
            return QGuiApplication::primaryScreen()->grabWindow(0, spot.first - 40, spot.second - 6, 80, 12).toImage();
        };
        const QImage home = shown();
        clickAt(panel.at(panelSpots::kFirstChat));
        if (!eventually([&] { return shown() != home; }, 20)) return false;
        return clickIntoReply(panel);
    }

    // On a chat's page: clicks into its reply field until the field shows it
    // has the keyboard; the page may still be growing under the first clicks.
    static bool clickIntoReply(const ScreenWindow& panel) {
        const auto spot = panel.at(panelSpots::kReplyField);
        return eventually(
            [&] {
                clickAt(spot);
                return eventually([&] { return replyFieldFocused(spot) && hasKeyboard(panel); }, 1.5);
            },
            20);
    }

    // The chat the panel lists first, as its "Copy chat" button copies it.
    // The clipboard starts empty: the program that copied last has quit.
    static std::string copiedFirstChat(const ScreenWindow& panel) {
        if (!focusFirstChatsReply(panel)) return "(the chat did not open)";
        std::string copied;
        eventually(
            [&] {
                clickAt(panel.at(panelSpots::kCopyChat));
                QCoreApplication::processEvents();
                copied = QGuiApplication::clipboard()->text().toStdString();
                return !copied.empty();
            },
            10);
        return copied;
    }

    // A real payload of the agent's (tests/fixtures/agents) as chat `id`'s.
    static JSONValue sampleValue(const std::string& agent, const std::string& file, const std::string& id,
                                 const std::optional<std::string>& command = std::nullopt) {
        return agentSample(agent, file, id, command);
    }

    // Whether the composer around `spot` is drawn with the keyboard: a
    // Claude Code chat's box then has an orange border.
    static bool replyFieldFocused(std::pair<int, int> spot) {
        return screenPixelsWhere(QRect(spot.first - 200, spot.second - 22, 400, 44), [](const QColor& c) {
                   return c.red() > 170 && c.green() > 80 && c.green() < 170 && c.blue() < 90;
               }) > 100;
    }

    TempDir home{"qv-whole"};
    QuillaroPaths paths{home.path()};

private:
    std::map<std::string, std::string> environment_;
    std::unique_ptr<QuillaroProcess> app_;
};

}  // namespace quillaro::testing
