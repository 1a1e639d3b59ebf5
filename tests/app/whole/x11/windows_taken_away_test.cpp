// Windows taken away by other programs: the window manager minimises the
// popup, another client of the display destroys the popup's or the panel's
// window. The card opens again the way it opened before (the shortcut, a
// second launch) and answers the next held request.
#include <gtest/gtest.h>

#include <functional>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

void minimise(const ScreenWindow& window) { runTool({"/usr/bin/xdotool", "windowminimize", window.id}); }

// As another client would: this test's own connection to the display.
void destroy(const ScreenWindow& window) {
    xcb_connection_t* connection = x11Connection();
    xcb_destroy_window(connection, windowId(window));
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // a round trip
}

// The popup at the pointer, as the shortcut opens it.
std::optional<ScreenWindow> popup(WholeApp&) { return WholeApp::openPopup(); }

// The panel, as a second launch opens it, once it has the keyboard.
std::optional<ScreenWindow> panel(WholeApp& whole) {
    auto panel = whole.openPanel();
    if (!panel || !eventually([&] { return hasKeyboard(*panel); }, 10)) return std::nullopt;
    return panel;
}

struct Case {
    const char* name;
    std::function<std::optional<ScreenWindow>(WholeApp&)> open;
    std::function<void(const ScreenWindow&)> takeAway;
    const char* before;  // a key the card needs before Return answers, if any
};

// The card opened, taken away, then opened again the same way on a held request, which Return allows.
void takenAwayThenAnswered(const Case& c) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    auto card = c.open(whole);
    ASSERT_TRUE(card);
    c.takeAway(*card);
    ASSERT_TRUE(eventually(popupClosed, 10));

    HookCall request = whole.sample("claude", "PermissionRequest.json", "t-1", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    card = c.open(whole);
    ASSERT_TRUE(card);
    if (c.before) pressKey(c.before);
    EXPECT_TRUE(returnAnswers(request));
    EXPECT_EQ(request.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

TEST(WholeAppWindowsTakenAway, TheCardOpensAgainAndAnswers) {
    const Case cases[] = {
        {"the popup minimised", popup, minimise, nullptr},
        {"the popup destroyed", popup, destroy, nullptr},
        {"the panel destroyed", panel, destroy, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        takenAwayThenAnswered(c);
    }
}

}  // namespace
}  // namespace quillaro::testing
