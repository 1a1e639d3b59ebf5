// Quitting and starting again: the chats and their timelines come back, and
// a second launch while Quillaro runs opens its panel and exits at once.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"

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

}  // namespace
}  // namespace quillaro::testing
