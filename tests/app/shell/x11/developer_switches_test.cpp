// The developer switches by their names, on the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app_support/quillaro_process.h"

namespace quillaro::testing {
namespace {

bool panelShows() {
    ChildProcess search({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Quillaro$"}, {});
    return !search.readToEnd(10).empty();
}

TEST(DeveloperSwitchesByName, PanelAndSoundSelfTest) {
    TempDir home{"qv-switches"};
    QuillaroPaths paths(home.path());
    writeTextFile(paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true})");
    const auto report = home / "sound-report.txt";
    QuillaroProcess app(home.path(), {{"QV_PANEL", ""},
                                      {"QV_SOUND_TEST", report.string()},
                                      {"QUILLARO_SOUND_FILE", (home / "mix.wav").string()}});
    ASSERT_TRUE(waitForFile(report));
    EXPECT_NE(readTextFile(report).find("muted="), std::string::npos) << readTextFile(report);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!panelShows() && std::chrono::steady_clock::now() < end) {
    }
    EXPECT_TRUE(panelShows());
    EXPECT_EQ(app.stop(), 0);
}

// With the desktop's session bus, and with none at all (the notifications
// are then known to be blocked at once).
TEST(DeveloperSwitchesByName, SettingsSelfTestWritesItsReport) {
    for (const bool withBus : {true, false}) {
        SCOPED_TRACE(withBus ? "with a session bus" : "without one");
        TempDir home{"qv-settings-test"};
        QuillaroPaths paths(home.path());
        writeTextFile(paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true})");
        const auto report = home / "settings-report.txt";
        std::map<std::string, std::string> environment{{"QV_SETTINGS_TEST", report.string()}};
        if (!withBus) environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home / "no-bus").string();
        QuillaroProcess app(home.path(), environment);
        ASSERT_TRUE(waitForFile(report));
        const std::string text = readTextFile(report);
        // Launch at login starts off: it is switched on and off again, ten lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << text;
        EXPECT_EQ(text.rfind("shortcut CtrlAltSpace registered=true", 0), 0u) << text;
        EXPECT_NE(text.find("  after off: status=0 (0=notRegistered)"), std::string::npos) << text;
        EXPECT_EQ(app.stop(), 0);
    }
}

}  // namespace
}  // namespace quillaro::testing
