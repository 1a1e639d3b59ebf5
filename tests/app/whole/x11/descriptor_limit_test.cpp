// Out of descriptors: with a low hard limit and many helpers waiting at
// once, the app holds what it can serve and leaves the rest of its
// descriptors to its windows. The helpers beyond that get the agent's own
// answer at once, and the popup still opens and the app still quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppDescriptorLimit, ThePopupOpensWhileMoreHelpersWaitThanTheAppCanHold) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    runTool({"/usr/bin/prlimit", "--pid", std::to_string(whole.pid()), "--nofile=64:64"});
    std::vector<HookCall> calls;
    for (int i = 0; i < 60; ++i)
        calls.push_back(whole.sample("claude", "PermissionRequest.json", "fd-" + std::to_string(i), "npm test"));
    const auto ended = [&] {
        return std::count_if(calls.begin(), calls.end(), [](const HookCall& call) { return call.ended(); });
    };
    ASSERT_TRUE(eventually([&] { return ended() >= 30; }, 30)) << ended() << " answered";
    EXPECT_LT(ended(), 60) << "none held";
    ASSERT_TRUE(WholeApp::openPopup()) << "the popup did not open";
    EXPECT_EQ(whole.stop(), 0);
    EXPECT_TRUE(eventually([&] { return ended() == 60; }, 10)) << "a helper still waits after the quit";
}

}  // namespace
}  // namespace quillaro::testing
