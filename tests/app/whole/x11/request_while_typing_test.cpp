// Keys typed for one chat answer nothing else, whatever arrives meanwhile:
// the real helpers hold Claude Code's and Codex's own Stop and
// PermissionRequest payloads, a request comes in the middle of a word typed
// with xdotool, and what each helper prints says what every key did.
#include <gtest/gtest.h>

#include <QRect>

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/whole/x11/busy_cores.h"
#include "app/whole/x11/whole_app.h"
#include "app_support/clipboard_owner.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

std::string replied(const std::string& text) {
    return "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: " + text + "\"}\n";
}

// Whether the popup's bar is drawn in the amber of a permission request: its
// outline along the top edge.
bool barIsAmber(const ScreenWindow& popup) {
    return screenPixelsWhere(QRect(popup.x + 100, popup.y + 115, 300, 8), [](const QColor& c) {
               return c.red() > 200 && c.green() > 140 && c.green() < 215 && c.blue() < 120;
           }) > 100;
}

// Closed, by itself after the last answer or by Escape.
bool closePopup() {
    if (eventually(popupClosed, 3)) return true;
    pressKey("Escape");
    return eventually(popupClosed, 10);
}

// The user reads the chip that a request brought before opening the popup for it.
bool readTheChip() {
    if (!eventually(chipShows, 20)) return false;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return true;
}

bool answeredWithin(HookCall& request, double seconds) {
    return eventually([&] { return request.ended(); }, seconds);
}

// Return pressed again and again, 0.15 s apart, as a user whose first
// press did nothing: the request answers within a few presses.
bool returnAgainAnswers(HookCall& request) {
    std::vector<std::string> argv{"/usr/bin/xdotool", "key", "--delay", "150"};
    for (int press = 0; press < 12; ++press) argv.push_back("Return");
    runTool(argv);
    return answeredWithin(request, 5);
}

// A held request shown by the glow and the chip a moment; the user presses
// the shortcut and Return: the first Return allows it, once its row shows,
// however soon it was pressed. Then the popup closes by itself.
TEST(WholeAppRequestWhileTyping, TheRequestThePopupOpensOnTakesTheFirstReturn) {
    struct Case {
        const char* name;
        std::function<void(WholeApp&)> keys;
    } cases[] = {
        {"the shortcut and Return in one breath",
         [](WholeApp&) { runTool({"/usr/bin/xdotool", "key", "--delay", "0", "ctrl+alt+space", "Return"}); }},
        {"in one breath, every core busy",
         [](WholeApp&) {
             BusyCores busy;
             runTool({"/usr/bin/xdotool", "key", "--delay", "0", "ctrl+alt+space", "Return"});
         }},
        {"as the popup grows, the program stalled by a busy machine",
         [](WholeApp& whole) {
             pressKey("ctrl+alt+space");
             ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro").has_value(); }, 20));
             whole.pause();
             pressKey("Return");
             whole.resume();
         }},
        {"once the popup has the keyboard", [](WholeApp&) { ASSERT_TRUE(WholeApp::openPopup()); pressKey("Return"); }},
    };
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookCall asking = whole.sample("claude", "PermissionRequest.json", "opened-on-" + std::to_string(++n), "ls -la /tmp");
        ASSERT_TRUE(readTheChip());
        c.keys(whole);
        ASSERT_TRUE(answeredWithin(asking, 10)) << "the Return was swallowed";
        EXPECT_EQ(asking.answer(), kPermissionAllowed);
        ASSERT_TRUE(closePopup());
        ASSERT_TRUE(eventually([] { return !chipShows(); }, 20));
    }
    EXPECT_EQ(whole.stop(), 0);
}

// A request that comes into the bar while the popup is open, after an
// answer or while the popup shows a chat that waits for a reply, takes no
// Return pressed as it comes; but that Return does not put the next one
// off: pressed again and again from then on, Return allows it within a few
// presses.
TEST(WholeAppRequestWhileTyping, ARequestComingIntoTheOpenPopupTakesReturnPressedAgainAfterALook) {
    struct Case {
        const char* name;
        bool afterAnAnswer;  // else it comes while the popup shows a chat that waits for a reply
    } cases[] = {
        {"a request that comes while the popup shows a reply", false},
        {"the next request, once the one the popup opened on is allowed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeApp whole;
        ASSERT_TRUE(whole.start());
        std::optional<HookCall> coming;
        if (c.afterAnAnswer) {
            coming.emplace(whole.sample("codex", "PermissionRequest.json", "comes-next", "cargo test"));
            ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("comes-next") != std::string::npos; }, 20));
        }
        HookCall first = c.afterAnAnswer ? whole.sample("claude", "PermissionRequest.json", "held-first", "ls -la /tmp")
                                         : whole.sample("claude", "Stop.json", "held-first");
        ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("held-first") != std::string::npos; }, 20));
        ASSERT_TRUE(readTheChip());
        const auto popup = WholeApp::openPopup();
        ASSERT_TRUE(popup);
        if (c.afterAnAnswer) {
            // The newer shows first; Return allows it, and the popup goes on to the other.
            pressKey("Return");
            ASSERT_TRUE(answeredWithin(first, 10));
        } else {
            coming.emplace(whole.sample("codex", "PermissionRequest.json", "comes-next", "cargo test"));
            ASSERT_TRUE(eventually([&] { return barIsAmber(*popup); }, 20));
        }
        // The first of the presses comes with the request, which holds it back.
        ASSERT_TRUE(returnAgainAnswers(*coming)) << "each Return put the next off";
        EXPECT_EQ(coming->answer(), kPermissionAllowed);
        whole.stop();
    }
}

// A paste over the request the popup opened on is the user's text, as a
// typed letter is: it shows in the field, and Return after it sends
// nothing and answers nothing. Cleared, the field gives the bar back to the
// request, which Return allows.
TEST(WholeAppRequestWhileTyping, APasteOverARequestIsTextThatReturnDoesNotAnswerWith) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    const auto text = whole.home / "clipboard.txt";
    writeTextFile(text, "see the log");
    HookCall asking = whole.sample("claude", "PermissionRequest.json", "pasted-over", "ls -la /tmp");
    ASSERT_TRUE(readTheChip());
    const auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    lookAtThePopup();
    ClipboardOwner owner(text, "text/plain");
    ASSERT_TRUE(owner.owning());
    pressKey("ctrl+v");
    pressKey("Return");
    EXPECT_FALSE(answeredWithin(asking, 1)) << asking.answer();
    EXPECT_TRUE(eventually([&] { return readTextFile(whole.paths.draftsFile()).find("see the log") != std::string::npos; }, 5));

    pressKey("ctrl+a");
    pressKey("BackSpace");
    ASSERT_TRUE(eventually([&] { return barIsAmber(*popup); }, 10));
    pressKey("Return");
    ASSERT_TRUE(answeredWithin(asking, 10));
    EXPECT_EQ(asking.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// A French keyboard types "ê" as "^" then "e", which the input method
// composes and hands the field as no key: over the request the popup opened
// on, it is the user's text as a letter typed is. Typed once the popup
// shows, or with the shortcut before the popup has the keyboard, it leaves
// the request held through the Return after it; Ctrl+D then denies it.
TEST(WholeAppRequestWhileTyping, AComposedLetterOverARequestIsTextThatReturnDoesNotAnswerWith) {
    KeyboardLayout layout("fr");
    ASSERT_TRUE(layout.applied());
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    // "^" and "e" of a French keyboard by their places.
    const std::vector<std::string> composing{"/usr/bin/xdotool", "key", "--delay", "5", "34", "26"};
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "typed with the shortcut" : "typed once the popup shows");
        HookCall asking =
            whole.sample("claude", "PermissionRequest.json", atOnce ? "composed-at-once" : "composed", "ls -la /tmp");
        ASSERT_TRUE(readTheChip());
        std::vector<std::string> keys = composing;
        if (atOnce) keys.insert(keys.begin() + 4, "ctrl+alt+space");
        else ASSERT_TRUE(WholeApp::openPopup());
        runTool(keys);
        pressKey("Return");
        EXPECT_FALSE(answeredWithin(asking, 1)) << asking.answer();
        pressKey("ctrl+d");
        ASSERT_TRUE(answeredWithin(asking, 10));
        EXPECT_EQ(asking.answer(), kPermissionDenied);
        ASSERT_TRUE(closePopup());
    }
    EXPECT_EQ(whole.stop(), 0);
}

// A reply half typed for a waiting chat of Claude Code's when another chat
// asks to run a command; the rest typed once the request is in the popup,
// then Return. The reply goes whole to the chat it was typed for, the "d"
// that starts the rest is a letter of it, and the request stays held: it
// takes the bar once the reply is out, and the next Return right then does
// nothing. Once it has shown a moment, Return allows it.
TEST(WholeAppRequestWhileTyping, ARequestArrivingMidWordTakesNoneOfTheKeysTypedForAnotherChat) {
    struct Case {
        const char* name;
        const char* asking;          // the agent whose other chat asks
        int busy;                    // working chats besides: six chats or more list one entry per agent
    } cases[] = {
        {"another chat of Claude Code, the ring listing each agent once", "claude", 5},
        {"another chat of Claude Code as the ring turns from chats to agents", "claude", 4},
        {"a chat of Codex", "codex", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeApp whole;
        ASSERT_TRUE(whole.start());
        std::vector<std::unique_ptr<HookCall>> busy;
        for (int i = 0; i < c.busy; ++i) {
            const std::string id = "busy-" + std::to_string(i);
            busy.push_back(std::make_unique<HookCall>(
                whole.sample(i % 2 ? "codex" : "claude", "UserPromptSubmit.json", id)));
            ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find(id) != std::string::npos; }, 20));
        }
        HookCall waiting = whole.sample("claude", "Stop.json", "typed-for");
        ASSERT_TRUE(eventually(chipShows, 20));
        const auto popup = WholeApp::openPopup();
        ASSERT_TRUE(popup);
        typeText("my reply ");

        HookCall asking = whole.sample(c.asking, "PermissionRequest.json", "asks-meanwhile", "ls -la");
        ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("asks-meanwhile") != std::string::npos; }, 20));
        // The popup has heard of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        typeText("done, thanks");
        pressKey("Return");
        EXPECT_EQ(waiting.answer(), replied("my reply done, thanks"));

        // The next chat that needs the user comes into the bar; a Return as it comes answers nothing.
        ASSERT_TRUE(eventually([&] { return barIsAmber(*popup); }, 10)) << "the request never came into the bar";
        pressKey("Return");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(asking.ended()) << asking.answer();

        pressKey("Return");
        EXPECT_EQ(asking.answer(), kPermissionAllowed);
        ASSERT_TRUE(closePopup());
        EXPECT_EQ(whole.stop(), 0);
    }
}

// A chat asks to run a command while the user types to it: the text stays
// in the field, the request shows under it, and neither the "d" typed next
// nor Return answers it. Cleared, the field gives the bar back to the
// request, and Return allows it.
TEST(WholeAppRequestWhileTyping, TheChatTypedToAsksAndItsRequestWaitsUnderTheText) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall working = whole.sample("claude", "UserPromptSubmit.json", "typed-to");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("typed-to") != std::string::npos; }, 20));
    const auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    pressKey("Down");  // the ring opens on the chat
    typeText("also check ");

    HookCall asking = whole.sample("claude", "PermissionRequest.json", "typed-to", "ls -la");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("ls -la") != std::string::npos; }, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    typeText("docs");
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(asking.ended()) << asking.answer();
    // The text kept its draft, whole.
    EXPECT_TRUE(eventually([&] { return readTextFile(whole.paths.draftsFile()).find("also check docs") != std::string::npos; }, 5));

    pressKey("ctrl+a");
    pressKey("BackSpace");
    ASSERT_TRUE(eventually([&] { return barIsAmber(*popup); }, 10));
    lookAtThePopup();
    pressKey("Return");
    EXPECT_EQ(asking.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

// Two chats wait for a reply. Each Return sends what was typed to the chat
// the popup shows, and a moment later the popup shows the other: the second
// reply goes to it, and the popup closes with nothing left waiting.
TEST(WholeAppRequestWhileTyping, AfterAReplyThePopupGoesOnToTheNextChatThatWaits) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall claude = whole.sample("claude", "Stop.json", "next-claude");
    ASSERT_TRUE(eventually(chipShows, 20));
    HookCall codex = whole.sample("codex", "Stop.json", "next-codex");
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("next-codex") != std::string::npos; }, 20));

    ASSERT_TRUE(WholeApp::openPopup());
    typeText("first");
    pressKey("Return");
    // The newer chat shows first: Codex's.
    EXPECT_EQ(codex.answer(), replied("first"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    typeText("second");
    pressKey("Return");
    EXPECT_EQ(claude.answer(), replied("second"));
    EXPECT_TRUE(eventually(popupClosed, 5));
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
