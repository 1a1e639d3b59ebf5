// The popup's quick-reply keys on real layouts: Ctrl with the key that
// carries a digit on any of its levels, Shift held or not, sends that quick
// reply to a waiting chat, as the panel reads its digits. Keys through xdotool;
// the helper prints the reply the agent got.
#include <gtest/gtest.h>

#include <string>

#include "app/whole/x11/whole_app.h"
#include "app_support/x11_desktop.h"

namespace quillaro::testing {
namespace {

TEST(WholeAppQuickReplyKeys, CtrlWithATopRowKeySendsItsReplyOnEachLayout) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    struct Case {
        const char* layout;
        const char* keys;
        const char* reply;  // the default quick reply of that digit
    } cases[] = {
        {"fr", "ctrl+ampersand", "Continue working."},        // "&" unshifted, "1" shifted
        {"fr", "ctrl+shift+eacute", "Run the tests."},        // Shift types its "2"
        {"de", "ctrl+shift+3", "Fix the remaining errors."},  // "3" unshifted, "§" shifted
        {"de", "ctrl+4", "Explain what you changed."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keys);
        KeyboardLayout layout(c.layout);
        ASSERT_TRUE(layout.applied());
        HookCall stop = whole.sample("claude", "Stop.json", "q-" + std::to_string(++n));
        ASSERT_TRUE(eventually(chipShows, 20));
        ASSERT_TRUE(WholeApp::openPopup());
        lookAtThePopup();
        pressKey(c.keys);
        ASSERT_TRUE(eventually([&] { return stop.ended(); }, 10)) << "the key sent nothing";
        EXPECT_EQ(stop.answer(), std::string("{\"decision\":\"block\",\"reason\":\"Message from the user, sent via "
                                             "Quillaro: ") + c.reply + "\"}\n");
        ASSERT_TRUE(eventually(popupClosed, 10));
        ASSERT_TRUE(eventually([] { return !chipShows(); }, 20));
    }
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
