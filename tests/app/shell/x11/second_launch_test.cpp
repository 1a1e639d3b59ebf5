// A second launch of Quillaro on one home: the running one opens its panel
// and the second exits at once with status 0.
#include <gtest/gtest.h>

#include "app/shell/single_instance.h"
#include "app_support/quillaro_process.h"

namespace quillaro::testing {
namespace {

bool panelShows() {
    ChildProcess search({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Quillaro$"}, {});
    return !search.readToEnd(10).empty();
}

TEST(SecondLaunch, OpensTheRunningAppsPanelAndExits) {
    TempDir home{"qv-second"};
    QuillaroPaths paths(home.path());
    writeTextFile(paths.appSupport() / "defaults.json", R"({"onboardingV1Seen": true})");
    QuillaroProcess first(home.path());
    ASSERT_TRUE(waitForFile(SingleInstance::socketPath(paths)));
    EXPECT_FALSE(panelShows());

    ChildProcess second({kQuillaro, "--home", home.path().string()}, {});
    EXPECT_EQ(second.exitCode(), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!panelShows() && std::chrono::steady_clock::now() < end) {
    }
    EXPECT_TRUE(panelShows());
    EXPECT_EQ(first.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
