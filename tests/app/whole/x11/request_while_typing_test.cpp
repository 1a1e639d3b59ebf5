// Keys typed for one chat answer nothing else, whatever arrives meanwhile:
// the real helpers hold Claude Code's and Codex's own Stop and
// PermissionRequest payloads, a request comes in the middle of a word typed
// with xdotool, and what each helper prints says what every key did.
#include <gtest/gtest.h>

#include <QRect>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/whole/x11/whole_app.h"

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
