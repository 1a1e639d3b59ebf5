// Under i3, a tiling window manager that gives a new window the keyboard
// only when asked: a second launch from a terminal opens the panel with the
// keyboard, and the keys typed next reach it, not the terminal.
#include <gtest/gtest.h>

#include "app/whole/x11/tiling_window_manager.h"
#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// A window of another program, standing for the terminal Quillaro is
// started from: i3 gives it the keyboard as it maps it.
class Terminal {
public:
    Terminal() {
        xcb_connection_t* connection = x11Connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window_ = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(connection, window_);
        xcb_flush(connection);
    }
    ~Terminal() {
        xcb_destroy_window(x11Connection(), window_);
        xcb_flush(x11Connection());
    }
    bool hasKeyboard() const { return testing::hasKeyboard(ScreenWindow{std::to_string(window_)}); }

private:
    xcb_window_t window_ = 0;
};

TEST(WholeAppTilingWindowManager, ASecondLaunchFromATerminalGivesThePanelTheKeyboard) {
    TilingWindowManager i3;
    ASSERT_TRUE(i3.running());
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall request = whole.sample("claude", "PermissionRequest.json", "i-1", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    Terminal terminal;
    ASSERT_TRUE(eventually([&] { return terminal.hasKeyboard(); }, 10));

    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    // Its first chat, by its digit; Return then allows its request.
    pressKey("1");
    EXPECT_TRUE(returnAnswers(request));
    EXPECT_EQ(request.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
