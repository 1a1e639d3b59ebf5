// Text typed into the popup at once after the shortcut, before the popup has
// taken the keyboard, with xdotool and no pause between keys, or as it shows,
// on a machine whose every core is busy and at other scales: Claude Code's
// Stop hook held through the real helper gets exactly the text typed.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/whole/x11/busy_cores.h"
#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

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

// Closed, by itself after the reply or by Escape.
bool closePopup() {
    if (eventually(popupClosed, 3)) return true;
    pressKey("Escape");
    return eventually(popupClosed, 10);
}

// The shortcut, then a word typed at a few moments after the popup's window
// shows (while it grows, as it takes the keyboard, as its intro ends) and
// Return: the agent gets the word whole each time.
void typeAsThePopupShows() {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    for (const int delay : {0, 100, 250, 500}) {
        SCOPED_TRACE(::testing::Message() << "typed " << delay << " ms after the popup showed");
        HookCall call = whole.sample("claude", "Stop.json", "shown-" + std::to_string(delay));
        ASSERT_TRUE(eventually(chipShows, 20));
        {
            BusyCores busy;
            pressKey("ctrl+alt+space");
            ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro").has_value(); }, 20));
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            typeText("quick");
            pressKey("Return");
            EXPECT_EQ(call.answer(), replied("quick"));
        }
        ASSERT_TRUE(closePopup());
    }
    EXPECT_EQ(whole.stop(), 0);
}

// Run on a desktop of its own, as the child of the test below.
TEST(WholeAppTypedTextOnADesktop, KeysTypedAsThePopupShows) {
    if (!qEnvironmentVariableIsSet("QV_TYPED_TEXT_CHILD")) GTEST_SKIP() << "runs only as the child of WholeAppTypedText";
    typeAsThePopupShows();
}

TEST(WholeAppTypedText, KeysTypedAsThePopupShowsReachTheAgentWholeAtEveryScaleWhileEveryCoreIsBusy) {
    struct Desktop {
        const char* name;
        std::map<std::string, std::string> environment;
    };
    const Desktop desktops[] = {
        {"twice the pixels", {{"QV_SCREEN", "2880x1800x24"}, {"QV_SCALE", "2"}}},
        // 720 × 450 points: the popup is drawn smaller, through a stage.
        {"a screen too small for the popup", {{"QV_SCALE", "2"}}},
        {"two monitors at 1 and 2",
         {{"QV_SCREEN", "2880x900x24"},
          {"QV_MONITORS", "1440x900+0+0 1440x900+1440+0"},
          {"QT_SCREEN_SCALE_FACTORS", "1;2"}}},
    };
    for (const Desktop& desktop : desktops) {
        auto environment = desktop.environment;
        environment["QV_TYPED_TEXT_CHILD"] = "1";
        ChildProcess child({QV_SOURCE_DIR "/scripts/desktop.sh", QCoreApplication::applicationFilePath().toStdString(),
                            "--gtest_filter=WholeAppTypedTextOnADesktop.*"},
                           environment);
        const std::string said = child.readToEnd(300);
        EXPECT_EQ(child.exitCode(), 0) << desktop.name << ":\n" << said;
    }
}

TEST(WholeAppTypedText, KeysTypedRightAfterTheShortcutReachTheAgentWhole) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());

    HookCall first = whole.sample("claude", "Stop.json", "typed-at-once");
    ASSERT_TRUE(eventually(chipShows, 20));
    openAndType({}, "run the tests");
    EXPECT_EQ(first.answer(), replied("run the tests"));
    // Nothing else waits: it closes by itself.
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

// Keys pressed by their place on the keyboard, as hands press them: the
// X server's key codes.
void pressKeysAt(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"/usr/bin/xdotool", "key", "--delay", "5"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    runTool(argv);
}

// The layout switched while the popup has the keyboard: the keys typed
// after the switch are read in the new layout, the first of them too, and
// the agent gets the text byte for byte.
TEST(WholeAppTypedText, KeysTypedRightAfterALayoutSwitchAreReadInTheNewLayout) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    // "us" again however the test ends.
    KeyboardLayout layout("us");
    struct Case {
        const char* layout;
        bool atOnce;                      // typed with the shortcut, before the popup has the keyboard
        std::vector<std::string> before;  // on "us"
        std::vector<std::string> after;   // on the layout
        const char* text;
    };
    const Case cases[] = {
        // "say " then "yes": the Y of "de" is the key of "us"'s Z.
        {"de", false, {"39", "38", "29", "65"}, {"52", "26", "39"}, "say yes"},
        // "go " then "aus": the A of "fr" is the key of "us"'s Q.
        {"fr", true, {"42", "32", "65"}, {"24", "30", "39"}, "go aus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_TRUE(layout.change("us"));
        HookCall call = whole.sample("claude", "Stop.json", std::string("switched-") + c.layout);
        ASSERT_TRUE(eventually(chipShows, 20));
        if (c.atOnce) pressKeysAt({"ctrl+alt+space"});
        else ASSERT_TRUE(WholeApp::openPopup());
        pressKeysAt(c.before);
        ASSERT_TRUE(layout.change(c.layout));
        pressKeysAt(c.after);
        pressKey("Return");
        EXPECT_EQ(call.answer(), replied(c.text));
        ASSERT_TRUE(closePopup());
    }
    ASSERT_TRUE(layout.change("us"));
    EXPECT_EQ(whole.stop(), 0);
}

// A French keyboard types "ê" as two keys, its dead "^" then "e". Typed
// with the shortcut, before the popup has the keyboard, and typed once it
// has it, the agent gets the letters they make: "être" and "fenêtre".
TEST(WholeAppTypedText, DeadKeysTypedRightAfterTheShortcutMakeTheirLetter) {
    KeyboardLayout layout("fr");
    ASSERT_TRUE(layout.applied());
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    // The keys of a French keyboard by their places: "^" (34), e (26), t (28), r (27), f (41), n (57).
    struct Case {
        bool atOnce;
        std::vector<std::string> keys;
        const char* text;
    };
    const Case cases[] = {
        {true, {"34", "26", "28", "27", "26"}, "être"},
        {false, {"41", "26", "57", "34", "26", "28", "27", "26"}, "fenêtre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HookCall call = whole.sample("claude", "Stop.json", std::string("dead-") + (c.atOnce ? "at-once" : "after"));
        ASSERT_TRUE(eventually(chipShows, 20));
        std::vector<std::string> keys = c.keys;
        if (c.atOnce) keys.insert(keys.begin(), "ctrl+alt+space");
        else ASSERT_TRUE(WholeApp::openPopup());
        pressKeysAt(keys);
        pressKey("Return");
        EXPECT_EQ(call.answer(), replied(c.text));
        ASSERT_TRUE(closePopup());
    }
    EXPECT_EQ(whole.stop(), 0);
}

// A popup opened again starts its field afresh: what is typed goes after the
// draft it kept for the chat, wherever the caret was left and whatever was
// selected.
TEST(WholeAppTypedText, AReopenedPopupTypesAfterItsDraft) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    struct Case {
        const char* id;
        std::vector<std::string> keys;  // typed after "alpha", before Escape
        const char* then;
    };
    for (const Case& c : {Case{"caret-moved", {"Left", "Left"}, "BETA"}, Case{"selected", {"shift+Home"}, "X"}}) {
        SCOPED_TRACE(c.id);
        HookCall call = whole.sample("claude", "Stop.json", c.id);
        ASSERT_TRUE(eventually(chipShows, 20));
        ASSERT_TRUE(WholeApp::openPopup());
        typeText("alpha");
        for (const std::string& key : c.keys) pressKey(key);
        pressKey("Escape");
        ASSERT_TRUE(eventually(popupClosed, 10));
        openAndType({}, c.then);
        EXPECT_EQ(call.answer(), replied(std::string("alpha") + c.then));
        ASSERT_TRUE(closePopup());
    }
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
