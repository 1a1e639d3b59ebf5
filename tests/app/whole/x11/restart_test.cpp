// Quitting and starting again: the chats and their timelines come back, and
// a second launch while Quillaro runs opens its panel and exits at once. A
// hangup quits as cleanly as SIGTERM.
#include <gtest/gtest.h>

#include "app/shell/single_instance.h"
#include "app/whole/x11/whole_app.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(WholeAppRestart, ChatsComeBackAndASecondLaunchOpensThePanel) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(whole.sample("claude", "UserPromptSubmit.json", "q-1").exitCode(), 0);
    EXPECT_EQ(whole.sample("claude", "PreToolUse.json", "q-1").exitCode(), 0);
    EXPECT_FALSE(visibleWindow("Quillaro"));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    const std::string before = WholeApp::copiedFirstChat(*panel);
    EXPECT_NE(before.find("do it"), std::string::npos) << before;
    EXPECT_EQ(whole.stop(), 0);

    ASSERT_TRUE(whole.start());
    panel = whole.openPanel();  // a second launch, with the first one running
    ASSERT_TRUE(panel);
    EXPECT_EQ(WholeApp::copiedFirstChat(*panel), before);
    EXPECT_EQ(whole.stop(), 0);
}

// The terminal Quillaro was started from closes: it ends as cleanly as at
// logout, its chats saved and its sockets removed.
TEST(WholeAppRestart, AHangupEndsItAsSigtermDoes) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(whole.sample("claude", "UserPromptSubmit.json", "h-1").exitCode(), 0);
    EXPECT_EQ(whole.stop(SIGHUP), 0);
    EXPECT_FALSE(std::filesystem::exists(whole.paths.socketPath()));
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::socketPath(whole.paths)));
    EXPECT_NE(savedChats(whole.paths).find("h-1"), std::string::npos);
}

}  // namespace
}  // namespace quillaro::testing
