// The first start of the real program on a private desktop: the onboarding
// opens by itself, a tile click connects an agent (one installed while its
// step shows too), the global shortcut is confirmed on the card, the last
// button works, and the window takes the keyboard by itself, so Escape
// during the intro closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include <QImage>

#include "app_support/quillaro_process.h"
#include "core/base/file_io.h"

namespace quillaro::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::string run(std::vector<std::string> argv) {
    ChildProcess child(argv, {});
    return child.readToEnd(10);
}

// The onboarding window's id, when it shows.
std::string onboardingWindow() {
    auto found = run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Welcome to Quillaro$"});
    return found.substr(0, found.find('\n'));
}

bool waitUntil(const std::function<bool()>& condition, double seconds = 30) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometryOf(const std::string& window) {
    Geometry g;
    std::istringstream lines(run({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const char* key) { return line.rfind(key, 0) == 0 ? std::stoi(line.substr(std::strlen(key))) : -1; };
        if (auto v = value("X="); v >= 0) g.x = v;
        if (auto v = value("Y="); v >= 0) g.y = v;
        if (auto v = value("WIDTH="); v >= 0) g.width = v;
        if (auto v = value("HEIGHT="); v >= 0) g.height = v;
    }
    return g;
}

// The popup at the pointer, which the global shortcut opens too.
bool popupShown() {
    return !run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Quillaro$"}).empty();
}

// How many pixels of the screen's rectangle are of a colour.
int pixelsWhere(const std::filesystem::path& folder, QRect area, const std::function<bool(const QColor&)>& wanted) {
    const auto shot = (folder / "screen.png").string();
    run({"/usr/bin/import", "-window", "root", shot});
    const QImage screen(QString::fromStdString(shot));
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += wanted(screen.pixelColor(x, y));
    return count;
}

// The green of a confirmed shortcut's line.
bool green(const QColor& c) { return c.green() > 150 && c.green() - c.red() > 50 && c.green() - c.blue() > 15; }
// The popup's bar, a primary button's cream.
bool light(const QColor& c) { return c.lightnessF() > 0.75; }
// The shortcut step's key caps.
bool capGrey(const QColor& c) { return c.red() > 40 && c.red() < 70 && std::abs(c.red() - c.blue()) < 8; }

void click(const Geometry& window, int x, int y) {
    run({"/usr/bin/xdotool", "mousemove", std::to_string(window.x + x), std::to_string(window.y + y), "click", "1"});
}

bool seen(const QuillaroPaths& paths) {
    auto text = readTextFile(paths.appSupport() / "defaults.json");
    return text.find("\"onboardingV1Seen\": true") != std::string::npos ||
           text.find("\"onboardingV1Seen\":true") != std::string::npos;
}

struct FirstRun {
    FirstRun() {
        std::filesystem::create_directories(home.path() / ".claude");
        std::filesystem::create_directories(home.path() / ".codex");
        run({"/usr/bin/xdotool", "mousemove", "100", "100"});
    }
    TempDir home{"qv-first-run"};
    QuillaroPaths paths{home.path()};
};

TEST(OnboardingFirstRun, ConnectsAnAgentTriesTheShortcutAndIsRememberedAsSeen) {
    FirstRun f;
    QuillaroProcess app(f.home.path(), {{"QUILLARO_SOUND_FILE", (f.home.path() / "mix.wav").string()}});
    ASSERT_TRUE(waitUntil([] { return !onboardingWindow().empty(); }));
    auto window = geometryOf(onboardingWindow());
    // Centred on the 1440 × 900 screen, 20 points above its middle.
    EXPECT_EQ(window.width, 680);
    EXPECT_EQ(window.height, 560);
    EXPECT_EQ(window.x, 380);
    EXPECT_EQ(window.y, 150);

    // After the intro: "Let's go", then Claude Code's tile, until its hooks are written.
    auto hooks = f.home.path() / ".claude/settings.json";
    EXPECT_TRUE(waitUntil(
        [&] {
            click(window, 340, 411);       // "Let's go" on the first card
            click(window, 40 + 18 + 69, 72 + 112 + 50);  // Claude Code's tile on the agents card
            return std::filesystem::exists(hooks) && readTextFile(hooks).find("quillaro-hook") != std::string::npos;
        },
        40));

    // "Continue" (left, Codex is still found), then the shortcut pressed anywhere: the
    // card confirms it in green under the key caps. The shortcut opens the popup too,
    // which a second press closes, so the card shows.
    const QRect confirmation(window.x + 60 + 150, window.y + 76 + 238, 270, 24);
    EXPECT_TRUE(waitUntil(
        [&] {
            click(window, 40 + 30 + 34, 72 + 416 - 28 - 21);  // agents: Continue
            run({"/usr/bin/xdotool", "key", "ctrl+alt+space"});
            if (waitUntil(popupShown, 3))
                waitUntil([] {
                    run({"/usr/bin/xdotool", "key", "ctrl+alt+space"});
                    return waitUntil([] { return !popupShown(); }, 1);
                }, 10);
            return waitUntil([&] { return pixelsWhere(f.home.path(), confirmation, green) > 40; }, 3);
        },
        40));

    // "Continue", "Start using Quillaro".
    EXPECT_TRUE(waitUntil(
        [&] {
            click(window, 60 + 560 - 30 - 40, 76 + 408 - 28 - 21);  // shortcut: Continue
            click(window, 340, 60 + 440 - 32 - 21);                 // ready: Start using Quillaro
            return seen(f.paths);
        },
        40));
    EXPECT_TRUE(waitUntil([] { return onboardingWindow().empty(); }, 10));
    EXPECT_EQ(app.stop(), 0);
}

// No agent is installed as the agents step looks for them; Claude Code is
// installed while it shows: its tile turns up found, and a click on it
// connects it.
TEST(OnboardingFirstRun, AnAgentInstalledWhileItsStepShowsCanBeConnected) {
    TempDir home{"qv-first-run"};
    run({"/usr/bin/xdotool", "mousemove", "100", "100"});
    QuillaroProcess app(home.path(), {{"QUILLARO_SOUND_FILE", (home.path() / "mix.wav").string()}});
    ASSERT_TRUE(waitUntil([] { return !onboardingWindow().empty(); }));
    auto window = geometryOf(onboardingWindow());
    // "Let's go" once it shows, until it has gone: the agents step shows, and looks for the agents.
    const QRect letsGo(window.x + 320, window.y + 405, 40, 12);
    ASSERT_TRUE(waitUntil([&] { return pixelsWhere(home.path(), letsGo, light) > 100; }, 40));
    ASSERT_TRUE(waitUntil(
        [&] {
            click(window, 340, 411);
            return waitUntil([&] { return pixelsWhere(home.path(), letsGo, light) == 0; }, 2);
        },
        20));
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the scan's reveal

    std::filesystem::create_directories(home.path() / ".claude");
    const auto hooks = home.path() / ".claude/settings.json";
    EXPECT_TRUE(waitUntil(
        [&] {
            click(window, 40 + 18 + 69, 72 + 112 + 50);  // Claude Code's tile
            return waitUntil([&] { return std::filesystem::exists(hooks); }, 1);
        },
        20))
        << "Claude Code's tile never turned up found";
    EXPECT_NE(readTextFile(hooks).find("quillaro-hook"), std::string::npos);
    EXPECT_EQ(app.stop(), 0);
}

// The shortcut tried on its step opens the popup there, above the card and
// clear of the taller card of the last step.
TEST(OnboardingFirstRun, TheShortcutTriedOnItsStepOpensThePopupClearOfEveryCard) {
    FirstRun f;
    QuillaroProcess app(f.home.path(), {{"QUILLARO_SOUND_FILE", (f.home.path() / "mix.wav").string()}});
    ASSERT_TRUE(waitUntil([] { return !onboardingWindow().empty(); }));
    auto window = geometryOf(onboardingWindow());
    // "Let's go", then "Skip for now" until the shortcut step shows its key caps.
    const QRect caps(window.x + 60 + 150, window.y + 76 + 120, 260, 60);
    ASSERT_TRUE(waitUntil(
        [&] {
            click(window, 340, 411);
            click(window, 40 + 30 + 34, 72 + 416 - 28 - 21);
            // Long enough that no click lands on "Change shortcut", which takes the same place.
            return waitUntil([&] { return pixelsWhere(f.home.path(), caps, capGrey) > 2000; }, 3);
        },
        40));
    run({"/usr/bin/xdotool", "key", "ctrl+alt+space"});
    ASSERT_TRUE(waitUntil(popupShown, 5)) << "the popup opens on the shortcut step";

    // "Continue": the last step's card, taller, shows its top edge below the popup's bar.
    ASSERT_TRUE(waitUntil(
        [&] {
            click(window, 60 + 560 - 30 - 40, 76 + 408 - 28 - 21);
            return waitUntil([&] { return pixelsWhere(f.home.path(), QRect(window.x + 262, window.y + 442, 10, 10), light) > 60; }, 2);
        },
        20));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the card's growth
    EXPECT_EQ(pixelsWhere(f.home.path(), QRect(window.x + 100, window.y + 61, 480, 6), light), 0)
        << "the popup's bar covers the card's top edge";

    EXPECT_EQ(app.stop(), 0);
}

// On a screen of 960 × 600 points (1440 × 900 at 150 %) the card leaves no
// room for the popup above or below it: the bar and its first hint go to the
// screen's foot, clear of the shortcut step's buttons and the card's edge
// under them.
TEST(OnboardingFirstRun, OnASmallScreenThePopupsHintKeepsOffTheShortcutCard) {
    FirstRun f;
    constexpr double kScale = 1.5;
    QuillaroProcess app(f.home.path(), {{"QUILLARO_SOUND_FILE", (f.home.path() / "mix.wav").string()},
                                        {"QT_SCALE_FACTOR", "1.5"}});
    ASSERT_TRUE(waitUntil([] { return !onboardingWindow().empty(); }));
    const auto window = geometryOf(onboardingWindow());
    ASSERT_EQ(window.height, int(560 * kScale)) << "drawn whole";
    // Points of the shortcut card (60, 76 in the window, 560 × 408) on the screen.
    const auto onScreen = [&](double x, double y, double width, double height) {
        return QRect(window.x + int(x * kScale), window.y + int(y * kScale), int(width * kScale), int(height * kScale));
    };
    const QRect caps = onScreen(60 + 150, 76 + 120, 260, 60);
    // Return on each card until the shortcut step shows its key caps.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (pixelsWhere(f.home.path(), caps, capGrey) > 2000) return true;
            run({"/usr/bin/xdotool", "key", "Return"});
            return waitUntil([&] { return pixelsWhere(f.home.path(), caps, capGrey) > 2000; }, 3);
        },
        60));
    run({"/usr/bin/xdotool", "key", "ctrl+alt+space"});
    ASSERT_TRUE(waitUntil(popupShown, 5)) << "the popup opens on the shortcut step";
    // The hint's green mark shows under the card's status line.
    const int statusFoot = onScreen(0, 76 + 408 - 40, 0, 0).y();
    const QRect underStatus(0, statusFoot, 1440, 900 - statusFoot);
    ASSERT_TRUE(waitUntil([&] { return pixelsWhere(f.home.path(), underStatus, green) > 20; }, 10)) << "no hint shows";
    // The card's dark ground under its buttons, down to its edge.
    EXPECT_EQ(pixelsWhere(f.home.path(), onScreen(60 + 8, 76 + 408 - 24, 560 - 16, 22), light), 0)
        << "the popup's hint or bar covers the shortcut card's foot";
    EXPECT_EQ(app.stop(), 0);
}

TEST(OnboardingFirstRun, EscapeDuringTheIntroClosesIt) {
    FirstRun f;
    QuillaroProcess app(f.home.path(), {{"QUILLARO_SOUND_FILE", (f.home.path() / "mix.wav").string()}});
    ASSERT_TRUE(waitUntil([] { return !onboardingWindow().empty(); }));
    // The window takes the keyboard by itself: Escape typed on the desktop reaches it.
    auto id = onboardingWindow();
    EXPECT_TRUE(waitUntil([&] { return run({"/usr/bin/xdotool", "getactivewindow"}) == id + "\n"; }, 10));
    run({"/usr/bin/xdotool", "key", "Escape"});
    EXPECT_TRUE(waitUntil([] { return onboardingWindow().empty(); }, 10));
    EXPECT_TRUE(seen(f.paths));
    EXPECT_EQ(app.stop(), 0);
}

TEST(OnboardingFirstRun, OpensForTheDeveloperSwitchAfterItWasSeen) {
    FirstRun f;
    writeTextFile(f.paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true})");
    QuillaroProcess app(f.home.path(), {{"QV_ONBOARDING", ""}});
    EXPECT_TRUE(waitUntil([] { return !onboardingWindow().empty(); }));
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
