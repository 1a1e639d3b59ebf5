// Text typed into the popup at once after the shortcut, before the popup has
// taken the keyboard, with xdotool and no pause between keys: Claude Code's
// Stop hook held through the real helper gets exactly the text typed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

std::string replied(const std::string& text) {
    return "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: " + text + "\"}\n";
}

// The shortcut, `keys`, `text` and Return in the same breath, all typed
// before the popup can have taken the keyboard.
void openAndType(const std::vector<std::string>& keys, const std::string& text) {
    std::vector<std::string> argv{"/usr/bin/xdotool", "key", "--delay", "0", "ctrl+alt+space"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    // The text comes last: xdotool types every argument after "type" (a line break as Linefeed, not Return).
    argv.insert(argv.end(), {"type", "--delay", "0", text});
    runTool(argv);
    runTool({"/usr/bin/xdotool", "key", "--delay", "0", "Return"});
}

TEST(WholeAppTypedText, KeysTypedRightAfterTheShortcutReachTheAgentWhole) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());

    HookCall first = whole.sample("claude", "Stop.json", "typed-at-once");
    ASSERT_TRUE(eventually(chipShows, 20));
    openAndType({}, "run the tests");
    EXPECT_EQ(first.answer(), replied("run the tests"));
    // Closed once it has finished opening (it takes clicks then).
    ASSERT_TRUE(eventually([] { auto popup = visibleWindow("Quillaro"); return popup && takesPointer(*popup); }, 10));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));

    // A draft kept from the last opening, selected and deleted before the popup has the keyboard.
    ASSERT_TRUE(WholeApp::openPopup());
    typeText("run the tests");
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));
    HookCall second = whole.sample("claude", "Stop.json", "typed-over-draft");
    ASSERT_TRUE(eventually(chipShows, 20));
    openAndType({"ctrl+a", "Delete"}, "yes");
    EXPECT_EQ(second.answer(), replied("yes"));
    EXPECT_EQ(whole.stop(), 0);
}

// The app stands still for longer than the popup ever takes to open, once it
// has begun keeping the keys, while the text is typed: the agent still gets
// the text whole, not the part typed after the app went on.
TEST(WholeAppTypedText, TextTypedWhileTheAppStandsStillReachesTheAgentWhole) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall call = whole.sample("claude", "Stop.json", "typed-while-still");
    ASSERT_TRUE(eventually(chipShows, 20));
    pressKey("ctrl+alt+space");
    // The keyboard is held for the popup from here.
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro keys").has_value(); }, 10));
    whole.pause();
    typeText("run the");
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    whole.resume();
    typeText(" tests");
    pressKey("Return");
    EXPECT_EQ(call.answer(), replied("run the tests"));
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
