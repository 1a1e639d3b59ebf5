// The panel from the keyboard alone, on the real program with real keys:
// Tab moves the focus ring through a page in reading order, Return presses
// what the ring is on and Escape goes back a page. The agents page's Connect
// writes Claude Code's hooks and a chat's Deny answers its held request,
// with no click at all.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "core/json/json_value.h"

namespace quillaro::testing {
namespace {

// How many Tabs reach each control: a page is read from its header (pin,
// expand on a chat's page, the menu of a desktop without a tray, close),
// then top to bottom, each row left to right.
constexpr int kTabsToAgentsCard = 4;    // header, then the Agents card
constexpr int kTabsToClaudeSwitch = 5;  // header, back to the dashboard, Claude Code's switch
constexpr int kTabsToConnect = 2;       // from the switch: Cancel, Connect
constexpr int kTabsToSessionsCard = 5;  // header, Agents card, Sessions card
constexpr int kTabsToFirstChat = 6;     // header, Agents card, Sessions card, its first chat
constexpr int kTabsToDeny = 12;         // header, back, the chat's four buttons, the command and its copy button, Deny

void tabs(int count) {
    for (int i = 0; i < count; ++i) pressKey("Tab");
}

bool hasStopHook(const std::filesystem::path& settings) {
    if (!std::filesystem::exists(settings)) return false;
    auto json = JSONValue::parse(readTextFile(settings));
    return json.ok() && json->get("hooks") && json->get("hooks")->get("Stop");
}

TEST(WholeAppPanelByKeyboard, ConnectAndDenyWithTabAndReturnAlone) {
    WholeApp whole;
    whole.installClaude();
    const auto settings = whole.home / ".claude/settings.json";
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "k-1", "npm run deploy");
    ASSERT_TRUE(eventually(chipShows, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));

    // The Agents card, then on its page Claude Code's switch, whose changes
    // open below it with Connect.
    tabs(kTabsToAgentsCard);
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    tabs(kTabsToClaudeSwitch);
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tabs(kTabsToConnect);
    pressKey("Return");
    EXPECT_TRUE(eventually([&] { return hasStopHook(settings); }, 10)) << "Connect did not write the hooks";

    // Back to the dashboard, into the waiting chat, and Deny.
    pressKey("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(visibleWindow("Quillaro")) << "Escape on a page closed the panel";
    tabs(kTabsToFirstChat);
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    tabs(kTabsToDeny);
    pressKey("Return");
    EXPECT_TRUE(eventually([&] { return permission.ended(); }, 10));
    EXPECT_EQ(permission.answer(), kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

// Return on a chat of the list opens it; its composer takes the keyboard
// only from a click, after which what is typed, and Return, is the reply
// the agent gets.
TEST(WholeAppPanelByKeyboard, ReturnOnAChatOpensItAndAClickInItsComposerTakesTheReply) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall stop = whole.sample("claude", "Stop.json", "k-2");
    ASSERT_TRUE(eventually(chipShows, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    tabs(kTabsToFirstChat);
    pressKey("Return");
    ASSERT_TRUE(WholeApp::clickIntoReply(*panel)) << "the chat did not open, or its composer took no click";
    typeText("carry on with the tests");
    pressKey("Return");
    ASSERT_TRUE(eventually([&] { return stop.ended(); }, 10));
    EXPECT_EQ(stop.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: carry on with the tests\"}\n");
    EXPECT_EQ(whole.stop(), 0);
}

// From the sessions page a chat slides in over the list: a click in its
// composer takes the reply, as in one that grows out of the dashboard.
TEST(WholeAppPanelByKeyboard, AChatOpenedFromTheSessionsPageTakesTheReply) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall stop = whole.sample("claude", "Stop.json", "k-3");
    ASSERT_TRUE(eventually(chipShows, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    tabs(kTabsToSessionsCard);
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    pressKey("1");
    ASSERT_TRUE(WholeApp::clickIntoReply(*panel)) << "the chat did not slide in, or its composer took no click";
    typeText("carry on from the list");
    pressKey("Return");
    ASSERT_TRUE(eventually([&] { return stop.ended(); }, 10));
    EXPECT_EQ(stop.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: carry on from the list\"}\n");
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
