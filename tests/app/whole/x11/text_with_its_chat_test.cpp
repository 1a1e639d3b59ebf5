// Text typed into the popup goes only to the chat it was typed for: two
// chats wait for a reply (Claude Code's and Codex's own Stop payloads held
// through the real helper), xdotool types, closes the popup, opens it again
// and presses Return, and each helper prints only what was meant for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

const std::string kReplied = "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: ";

class TextWithItsChat : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(whole.start());
        // The newer chat shows first: Codex's.
        claude = std::make_unique<HookCall>(whole.sample("claude", "Stop.json", "typed-for-claude"));
        ASSERT_TRUE(eventually(chipShows, 20));
        codex = std::make_unique<HookCall>(whole.sample("codex", "Stop.json", "typed-for-codex"));
        ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("typed-for-codex") != std::string::npos; }, 20));
    }

    // Closed with Escape, once what was typed is in the drafts' file.
    bool closeOnceSaved(const std::string& typed) {
        pressKey("Escape");
        return eventually(popupClosed, 10) &&
               eventually([&] { return readTextFile(whole.paths.draftsFile()).find(typed) != std::string::npos; }, 10);
    }
    // Return pressed as a user presses it on the chat shown, a few times over a
    // moment: nothing reaches either agent.
    bool returnSendsNothing() {
        for (int press = 0; press < 3; ++press) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            pressKey("Return");
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return !claude->ended() && !codex->ended();
    }

    WholeApp whole;
    std::unique_ptr<HookCall> claude, codex;
};

// A search typed on the closed ring never goes out as a reply; an opening
// that shows the ring on a waiting chat ends it, so that closing the ring
// then shows an empty field and what is typed is a search of its own.
TEST_F(TextWithItsChat, ASearchOfAnEarlierOpeningNeitherRepliesNorComesBack) {
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Left");  // the ring closes: typing searches
    typeText("claude");
    ASSERT_TRUE(closeOnceSaved("claude"));

    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Left");  // the closed ring
    typeText("zq");
    ASSERT_TRUE(closeOnceSaved("\"zq\""));
    const std::string drafts = readTextFile(whole.paths.draftsFile());
    EXPECT_EQ(drafts.find("\"claude"), std::string::npos) << drafts;

    ASSERT_TRUE(WholeApp::openPopup());
    EXPECT_TRUE(returnSendsNothing()) << "the search went out as a reply";
    EXPECT_EQ(whole.stop(), 0);
}

TEST_F(TextWithItsChat, AReplyComesBackWithItsChatOnly) {
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Down");  // Claude Code's chat
    typeText("for claude");
    ASSERT_TRUE(closeOnceSaved("for claude"));

    ASSERT_TRUE(WholeApp::openPopup());
    EXPECT_TRUE(returnSendsNothing()) << "Codex got the reply typed for Claude Code";
    pressKey("Down");
    ASSERT_TRUE(returnAnswers(*claude));
    EXPECT_EQ(claude->answer(), kReplied + "for claude\"}\n");
    EXPECT_FALSE(codex->ended());
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
