// The user's hands for the benchmarks of the whole application: keys and
// clicks sent through the X server's XTEST extension, as a keyboard and a
// mouse send them, without the time a helper program takes to start.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace quillaro::bench {

class XInput {
public:
    // Keysyms of the keys the benchmarks press.
    static constexpr xcb_keysym_t kControl = 0xffe3, kAlt = 0xffe9, kSpace = 0x20, kLeft = 0xff51, kUp = 0xff52,
                                  kDown = 0xff54, kBackSpace = 0xff08;

    XInput(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root), symbols_(xcb_key_symbols_alloc(connection)) {}
    ~XInput() { xcb_key_symbols_free(symbols_); }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // Presses the keys in order and lets them go in reverse, as a chord.
    void chord(const std::vector<xcb_keysym_t>& keys) {
        for (xcb_keysym_t key : keys) fake(XCB_KEY_PRESS, code(key));
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) fake(XCB_KEY_RELEASE, code(*key));
        sync();
    }
    void moveTo(int x, int y) {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(x), int16_t(y), 0);
        sync();
    }
    // Presses and lets go of the first button where the pointer is, together.
    void click() {
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
        sync();
    }

private:
    xcb_keycode_t code(xcb_keysym_t key) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, key);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }
    void fake(uint8_t type, uint8_t detail) {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // A round trip: the server has taken the input when it returns.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_key_symbols_t* symbols_;
};

}  // namespace quillaro::bench
