// Removing a chat from the popup's keys, with Claude Code's own Stop hook
// held through the real helper: Ctrl+Backspace only ever deletes words in
// the field, and Ctrl+R takes two presses as the Remove pill takes two
// clicks. A removed chat stays out of the saved chats when its agent's
// session ends afterwards.
#include <gtest/gtest.h>

#include <string>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

std::string replied(const std::string& text) {
    return "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: " + text + "\"}\n";
}

TEST(WholeAppRemoveChat, CtrlBackspaceDeletesWordsAndCtrlRTwiceRemovesTheChatForGood) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    auto saved = [&](const std::string& id) {
        return savedChats(whole.paths).find(id) != std::string::npos;
    };

    // Two words go, and a third Ctrl+Backspace in the empty field removes nothing.
    HookCall typed = whole.sample("claude", "Stop.json", "words-chat");
    ASSERT_TRUE(eventually(chipShows, 20));
    ASSERT_TRUE(WholeApp::openPopup());
    typeText("hello world");
    for (int i = 0; i < 3; ++i) pressKey("ctrl+BackSpace");
    typeText("ok");
    pressKey("Return");
    EXPECT_EQ(typed.answer(), replied("ok"));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));

    // One Ctrl+R only asks.
    HookCall asked = whole.sample("claude", "Stop.json", "asked-chat");
    ASSERT_TRUE(eventually(chipShows, 20));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("ctrl+r");
    typeText("yes");
    pressKey("Return");
    EXPECT_EQ(asked.answer(), replied("yes"));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));

    // The second removes it: its held reply is let go with the agent's safe default.
    HookCall removed = whole.sample("claude", "Stop.json", "removed-chat");
    ASSERT_TRUE(eventually(chipShows, 20));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("ctrl+r");
    pressKey("ctrl+r");
    EXPECT_EQ(removed.answer(), "");
    ASSERT_TRUE(eventually([&] { return !saved("removed-chat"); }, 20));

    // The agent's session then ends; a later chat's save shows the end was taken in.
    HookCall end = whole.sample("claude", "SessionEnd.json", "removed-chat");
    EXPECT_EQ(end.answer(), "");
    HookCall later = whole.sample("claude", "SessionStart.json", "later-chat");
    later.answer();
    ASSERT_TRUE(eventually([&] { return saved("later-chat"); }, 20));
    EXPECT_FALSE(saved("removed-chat"));
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
