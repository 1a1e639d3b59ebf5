// The popup on the commands agents really send: each held by a real helper,
// the popup opened with the shortcut and answered with keys typed through X.
#include <gtest/gtest.h>

#include <string>

#include "app/whole/x11/whole_app.h"
#include "app_support/agent_commands.h"

namespace quillaro::testing {
namespace {

// Every command up to 150 characters shows whole, on up to three lines, so
// one Return allows it: a second press would leave the helper waiting.
TEST(WholeAppPopupCommands, OneReturnAllowsEachCommandAnAgentSends) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    int n = 0;
    for (std::string_view command : kAgentCommands) {
        SCOPED_TRACE(std::string(command));
        HookCall call = whole.sample("claude", "PermissionRequest.json", "c-" + std::to_string(++n), std::string(command));
        ASSERT_TRUE(eventually(chipShows, 20));
        ASSERT_TRUE(WholeApp::openPopup());
        lookAtThePopup();
        pressKey("Return");
        if (eventually([&] { return call.ended(); }, 5)) {
            EXPECT_EQ(call.answer(), kPermissionAllowed);
        } else {
            ADD_FAILURE() << "one Return did not allow it";
            pressKey("ctrl+d");
            EXPECT_EQ(call.answer(), kPermissionDenied);
        }
        ASSERT_TRUE(eventually(popupClosed, 10));
    }
    EXPECT_EQ(whole.stop(), 0);
}

// Someone typing a sentence while a request shows never answers it: the
// "d" of "add" is text, so is Return after it; Ctrl+D denies on purpose.
TEST(WholeAppPopupCommands, ASentenceTypedWhileARequestShowsLeavesItWaiting) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall call = whole.sample("claude", "PermissionRequest.json", "t-1", "npm install express-rate-limit");
    ASSERT_TRUE(eventually(chipShows, 20));
    ASSERT_TRUE(WholeApp::openPopup());
    typeText("add tests and fix the docs");
    // The text is the bar's draft: it reached the field.
    EXPECT_TRUE(eventually(
        [&] { return readTextFile(whole.paths.draftsFile()).find("add tests and fix the docs") != std::string::npos; }, 10));
    pressKey("Return");
    EXPECT_FALSE(eventually([&] { return call.ended(); }, 2)) << "the request still waits";
    pressKey("ctrl+d");
    EXPECT_EQ(call.answer(), kPermissionDenied);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
