// The panel's keys on real requests: the panel opened the way a second
// launch opens it takes the keyboard, a digit opens the chat it numbers and
// Return answers its request, while a digit typed into a reply field is
// text of the reply. Keys through xdotool; the helpers print what happened.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <string>

#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppPanelKeys, DigitsOpenChatsOnlyWhenNoFieldHasTheKeyboard) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "d-1", "echo hello > out.txt");
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10)) << "the panel takes the keyboard as it opens";
    pressKey("1");
    // Return waits half a second after a request shows: pressed until it answers.
    EXPECT_TRUE(eventually(
        [&] {
            pressKey("Return");
            return permission.ended();
        },
        20));
    EXPECT_EQ(permission.answer(), kPermissionAllowed);

    // Back from the chat to the dashboard, then closed.
    pressKey("Escape");
    pressKey("Escape");
    ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro"); }, 10));
    // The answered request's chip goes first, so the one awaited next is the Stop's.
    ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro alert"); }, 20));
    HookCall stop = whole.sample("claude", "Stop.json", "d-2");
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WholeApp::focusFirstChatsReply(*panel));
    typeText("Fix 1 bug in 2 files");
    pressKey("Return");
    EXPECT_EQ(stop.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Fix 1 bug in 2 files\"}\n");
    EXPECT_EQ(whole.stop(), 0);
}

std::string replied(const std::string& text) {
    return "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: " + text + "\"}\n";
}

// Two chats wait for a reply. In the panel a second launch opens, 1 opens
// the first; its composer leaves the keyboard to the panel, so 2 opens the
// second rather than being typed, and Return sends nothing. A click in the
// second's composer takes the keyboard: what is typed there, digits too,
// is its reply, and the first chat still waits.
TEST(WholeAppPanelKeys, ADigitOnAChatsPageOpensTheNextChatAndIsNeverItsReply) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall older = whole.sample("claude", "Stop.json", "w-1");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("w-1") != std::string::npos; }, 20));
    HookCall newer = whole.sample("codex", "Stop.json", "w-2");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("w-2") != std::string::npos; }, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    const auto spot = panel->at(panelSpots::kReplyField);
    auto shown = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(0, spot.first - 150, spot.second - 60, 300, 120).toImage();
    };
    const QImage home = shown();
    pressKey("1");
    ASSERT_TRUE(eventually([&] { return shown() != home; }, 20)) << "1 opened no chat";
    EXPECT_FALSE(eventually([&] { return WholeApp::replyFieldFocused(spot); }, 2))
        << "the composer took the keyboard by itself";
    pressKey("2");
    pressKey("Return");
    EXPECT_FALSE(eventually([&] { return older.ended() || newer.ended(); }, 2))
        << (older.ended() ? older.answer() : newer.answer());

    ASSERT_TRUE(WholeApp::clickIntoReply(*panel));
    typeText("2 more");
    pressKey("Return");
    ASSERT_TRUE(eventually([&] { return older.ended() || newer.ended(); }, 10));
    // Listed newest first: 2 opened the older chat.
    EXPECT_EQ(older.answer(), replied("2 more"));
    EXPECT_FALSE(newer.ended()) << newer.answer();
    EXPECT_EQ(whole.stop(), 0);
}

// A French layout types "&é\"'(" on the top row unshifted and the digits
// with Shift: its first key, typed either way, still opens the first chat,
// whose request Return then answers.
class WholeAppFrenchTopRow : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeAppFrenchTopRow, OpensTheFirstChat) {
    KeyboardLayout layout("fr");
    ASSERT_TRUE(layout.applied());
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall permission = whole.sample("claude", "PermissionRequest.json", "f-1", "npm test");
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    pressKey(GetParam());
    EXPECT_TRUE(eventually(
        [&] {
            pressKey("Return");
            return permission.ended();
        },
        20));
    EXPECT_EQ(permission.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// xdotool types "1" on this layout as Shift and the "&" key.
INSTANTIATE_TEST_SUITE_P(Keys, WholeAppFrenchTopRow, ::testing::Values("ampersand", "1"));

}  // namespace
}  // namespace quillaro::testing
