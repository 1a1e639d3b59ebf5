// X11KeyboardLayout: the keyboard's layouts as the X server's XKB holds them
// (the keysyms each key types in each layout) and the layout in use. A
// layout switch (setxkbmap, or a desktop's switcher choosing another group)
// reaches the application as XKB events; handle() reads each and keeps the
// two up to date. GUI thread; the owner passes it the events of the
// application's X connection.
#pragma once

#include <cstdint>
#include <vector>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;

namespace quillaro::app {

class X11KeyboardLayout {
public:
    // Without XKB on the connection every answer is empty.
    explicit X11KeyboardLayout(xcb_connection_t* connection);
    ~X11KeyboardLayout();
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    // The layout (XKB group) in use now, counted from 0.
    uint32_t group() const { return group_; }
    // The layout a key event was typed in: the group an XKB-aware client's
    // key event carries in its state.
    static uint32_t groupOfState(uint32_t state) { return (state >> 13) & 3; }
    // The keys the keyboard has: the X server's key codes from first to last.
    uint32_t firstKey() const;
    uint32_t lastKey() const;
    // The keysyms on the levels of a key in a layout, the first level first;
    // empty for a key that types nothing there.
    std::vector<uint32_t> levelsOf(uint32_t key, uint32_t group) const;

    // Any event of the connection; true when it changed what a key types or
    // the layout in use.
    bool handle(const void* xcbEvent);

    // The readers of what the X server hands over, which any client can set
    // (a keymap, the layout in use): levelsOf() of `keymap`, and what an
    // event (its 32 bytes) says of the layouts, given XKB's event code and
    // the core keyboard's device.
    static std::vector<uint32_t> levelsIn(xkb_keymap* keymap, uint32_t key, uint32_t group);
    struct News {
        enum class Kind { none, keymap, group } kind = Kind::none;
        uint32_t group = 0;  // the layout now in use, for Kind::group
    };
    static News newsOf(const void* xcbEvent, uint8_t firstEvent, int32_t device);

private:
    void readKeymap();
    void readGroup();

    xcb_connection_t* connection_ = nullptr;
    int32_t device_ = -1;       // the core keyboard's XKB device
    uint8_t firstEvent_ = 0;    // XKB's event code
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    uint32_t group_ = 0;
};

}  // namespace quillaro::app
