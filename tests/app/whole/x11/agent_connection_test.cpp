// An agent connected from the panel's agents page, then its own hooks at
// work: in a home where Claude Code is installed (its folder and a stand-in
// program), the user turns on Claude Code's switch and confirms with
// "Connect"; the hook commands written into its settings then run as Claude
// Code runs them, and the chat they make is answered from the panel.
#include <gtest/gtest.h>

#include <fstream>

#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "app/whole/x11/whole_app.h"
#include "core/json/json_value.h"

namespace quillaro::testing {
namespace {

// The connect preview shows: its Connect button, light on the dark panel
// (its dark letters aside), is at `spot`.
bool previewOpen(std::pair<int, int> spot) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, spot.first - 15, spot.second - 6, 30, 12).toImage();
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) light += image.pixelColor(x, y).lightnessF() > 0.7;
    return light * 3 > image.width() * image.height();
}

// The command Claude Code's settings run for `event`, if there is one.
std::optional<std::string> hookCommand(const std::filesystem::path& settings, const std::string& event) {
    if (!std::filesystem::exists(settings)) return std::nullopt;
    auto json = JSONValue::parse(readTextFile(settings));
    if (!json.ok() || !json->get("hooks") || !json->get("hooks")->get(event)) return std::nullopt;
    for (const auto& group : *json->get("hooks")->get(event)->arrayValue())
        for (const auto& hook : *group.get("hooks")->arrayValue())
            if (hook.get("command")->stringValue()->find("quillaro-hook") != std::string::npos)
                return *hook.get("command")->stringValue();
    return std::nullopt;
}

// From the panel's home, the agents page with Claude Code's connect preview
// open. On the home page the switch's spot lies on the Agents card, which
// opens the agents page; there it turns the switch on. Each click waits long
// enough for what it does to show, as a click on a switch still turning
// would turn it back.
bool openConnectPreview(const ScreenWindow& panel) {
    return eventually(
        [&] {
            if (previewOpen(panel.at(panelSpots::kConnect))) return true;
            clickAt(panel.at(panelSpots::kClaudeSwitch));
            return eventually([&] { return previewOpen(panel.at(panelSpots::kConnect)); }, 5);
        },
        30);
}

TEST(WholeAppAgents, ConnectedFromTheAgentsPageItsHookEventsReachThePanel) {
    WholeApp whole;
    whole.installClaude();
    const auto settings = whole.home / ".claude/settings.json";
    ASSERT_TRUE(whole.start());
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);

    ASSERT_TRUE(openConnectPreview(*panel));
    // Not connected yet: the switch stays off while the preview asks.
    EXPECT_FALSE(switchOn(panel->at(panelSpots::kClaudeSwitch)));
    ASSERT_TRUE(eventually(
        [&] {
            if (hookCommand(settings, "Stop")) return true;
            clickAt(panel->at(panelSpots::kConnect));
            return eventually([&] { return hookCommand(settings, "Stop").has_value(); }, 5);
        },
        30));

    // Claude Code runs its hooks through a shell, with the user's home.
    auto run = [&](const std::string& event) {
        return HookCall({"/bin/sh", "-c", *hookCommand(settings, event)}, {{"HOME", whole.home.path().string()}},
                        WholeApp::samplePayload("claude", event + ".json", "c-1"));
    };
    EXPECT_EQ(run("SessionStart").exitCode(), 0);
    HookCall stop = run("Stop");

    // Back to the panel's home, where the new chat is listed first, once the
    // Stop is held: its chip shows as the panel closes (Escape goes back to
    // the dashboard first).
    pressKey("Escape");
    pressKey("Escape");
    ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro"); }, 10));
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WholeApp::focusFirstChatsReply(*panel));
    typeText("Ship it.");
    pressKey("Return");
    EXPECT_EQ(stop.answer(), "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Ship it.\"}\n");
    EXPECT_EQ(stop.exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
}

// Amber words show under the Connect button at `spot`: the preview says the
// file changed, or a failure.
bool amberUnder(std::pair<int, int> spot) {
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, spot.first - 300, spot.second + 18, 320, 40).toImage();
    int amber = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            amber += c.red() > 200 && c.green() > 140 && c.green() < 210 && c.blue() < 120;
        }
    return amber > 20;
}

// Claude Code rewrites its settings file (on /model), by rename or in place,
// while the user looks over the connect preview: the preview is read again
// and says the file changed, and one Connect then connects, keeping what
// Claude Code wrote.
class WholeAppAgentsRewritten : public ::testing::TestWithParam<bool> {};

TEST_P(WholeAppAgentsRewritten, APreviewOpenWhileTheFileChangesIsReadAgainAndOneConnectConnects) {
    WholeApp whole;
    whole.installClaude();
    const auto settings = whole.home / ".claude/settings.json";
    writeTextFile(settings, "{\n  \"theme\": \"dark\"\n}\n");
    ASSERT_TRUE(whole.start());
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(openConnectPreview(*panel));
    const auto connectButton = panel->at(panelSpots::kConnect);
    ASSERT_FALSE(amberUnder(connectButton));

    const std::string rewritten = "{\n  \"hooks\": {},\n  \"theme\": \"dark\",\n  \"model\": \"sonnet\"\n}\n";
    if (GetParam()) {
        writeTextFile(whole.home / ".claude/settings.json.tmp", rewritten);
        std::filesystem::rename(whole.home / ".claude/settings.json.tmp", settings);
    } else {
        std::ofstream(settings, std::ios::trunc) << rewritten;
    }
    ASSERT_TRUE(eventually([&] { return amberUnder(connectButton); }, 20)) << "the preview says the file changed";
    ASSERT_TRUE(previewOpen(connectButton));
    clickAt(connectButton);
    EXPECT_TRUE(eventually([&] { return hookCommand(settings, "Stop").has_value(); }, 10));
    const auto written = JSONValue::parse(readTextFile(settings));
    ASSERT_TRUE(written.ok() && written->get("model"));
    EXPECT_EQ(written->get("model")->compact(), "\"sonnet\"");
    EXPECT_EQ(whole.stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByRenameOrInPlace, WholeAppAgentsRewritten, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "ByRename" : "InPlace");
                         });

}  // namespace
}  // namespace quillaro::testing
