// A reply request answered from the panel: Claude Code's turn ends, its Stop
// hook is held, the user opens the chat in the panel and types the reply.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppReply, TypedInThePanelsComposerReachesTheHeldStopHook) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall stop = whole.sample("claude", "Stop.json", "r-1");
    // The chat shows in the panel once the held request has reached Quillaro (its chip shows).
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro alert").has_value(); }, 20));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WholeApp::focusFirstChatsReply(*panel));
    typeText("Now run the tests.");
    pressKey("Return");

    EXPECT_EQ(stop.answer(),
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Now run the tests.\"}\n");
    EXPECT_EQ(stop.exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
