// The window manager replaced while the popup shows a held request (openbox
// by a new openbox, or by i3, as a user switching desktops does): the popup
// takes the keyboard again from the new one, so Return allows the request,
// and the program answers the new window manager's pings all along.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/whole/x11/tiling_window_manager.h"
#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// Whether the program that owns `window` answers a window manager's ping
// within `seconds`: it does once it has handled every X event sent before.
bool answersPing(const ScreenWindow& window, double seconds) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS"), ping = atom("_NET_WM_PING");
    // The answer goes to the root window, for the window manager and whoever watches the root.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = windowId(window);
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = 4242;  // the time, sent back as it came
    message.data.data32[2] = windowId(window);
    xcb_send_event(connection, 0, windowId(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    bool answered = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!answered && std::chrono::steady_clock::now() < end) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
            answered = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && reply->type == protocols &&
                       reply->data.data32[0] == ping && reply->data.data32[1] == 4242;
            std::free(event);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    xcb_disconnect(connection);
    return answered;
}

// A new openbox in place of the one that runs (which leaves), as
// `openbox --replace` starts it; it outlives the test, as the desktop's own did.
bool replaceOpenbox() {
    const std::string before = runTool({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    runTool({"/bin/sh", "-c", "openbox --replace >/dev/null 2>&1 &"});
    return eventually(
        [&] {
            return windowManagerName() == "Openbox" &&
                   runTool({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}) != before;
        },
        20);
}

// The popup shows a held request and has the keyboard; `replace` puts
// another window manager in. The program answers the new one's pings at
// once, the popup has the keyboard again, and Return allows the request.
void returnAllowsAfter(const std::function<bool()>& replace) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall request = whole.sample("claude", "PermissionRequest.json", "replaced", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);

    ASSERT_TRUE(replace());
    EXPECT_TRUE(answersPing(*popup, 2));
    EXPECT_TRUE(eventually([&] { return hasKeyboard(*popup); }, 10));
    EXPECT_TRUE(answersPing(*popup, 2));
    EXPECT_TRUE(returnAnswers(request));
    EXPECT_EQ(request.answer(), kPermissionAllowed);
    EXPECT_EQ(whole.stop(), 0);
}

TEST(WholeAppWindowManagerReplaced, ANewOpenboxLeavesThePopupWithTheKeyboard) { returnAllowsAfter(replaceOpenbox); }

TEST(WholeAppWindowManagerReplaced, I3InPlaceOfOpenboxLeavesThePopupWithTheKeyboard) {
    std::unique_ptr<TilingWindowManager> i3;
    returnAllowsAfter([&] {
        i3 = std::make_unique<TilingWindowManager>();
        return i3->running();
    });
}

// The leaving openbox gives the keyboard to no window only after i3 gave it
// to the popup (as a busy machine orders them), and i3, which counts the
// popup active still, does not give it again.
TEST(WholeAppWindowManagerReplaced, I3InPlaceOfAnOpenboxThatLetsTheKeyboardGoLate) {
    std::unique_ptr<TilingWindowManager> i3;
    returnAllowsAfter([&] {
        i3 = std::make_unique<TilingWindowManager>();
        const auto popup = visibleWindow("Quillaro");
        if (!i3->running() || !popup || !eventually([&] { return hasKeyboard(*popup); }, 10)) return false;
        dropKeyboard();
        return true;
    });
}

}  // namespace
}  // namespace quillaro::testing
