// Global keys on X11: passive grabs on the root window, repeated for the
// Lock and NumLock variants so that the keys work with either on. The X
// server refuses a grab that another client holds (BadAccess): "in use".
// A grabbed press holds the keys typed after it until it has been handled,
// so that its handler can put the keyboard where those keys should go.
// A grab is on the keys that type the shortcut's key in the layout in use:
// when the user switches layouts, every shortcut is grabbed again on the
// keys that type it now (none while no key does; it comes back with a
// layout that has one).
#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/platform/global_keys.h"
#include "app/platform/linux/x11_keyboard_layout.h"

struct xcb_connection_t;

namespace quillaro::app {

class X11GlobalKeys : public GlobalKeys, public QAbstractNativeEventFilter {
public:
    // Uses the application's X connection; without one every grab is unavailable.
    X11GlobalKeys();
    ~X11GlobalKeys() override;

    Grab grab(int id, uint32_t keyCode, uint32_t modifiers) override;
    void release(int id) override;
    std::vector<uint32_t> levelsOf(uint32_t hardwareKey, uint32_t nativeState) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    using Combination = std::pair<uint8_t, uint16_t>;  // X keycode, modifier mask
    using Key = std::pair<uint32_t, uint32_t>;         // the stored form's key code and modifiers

    // The keys' combinations that type `key` in the layout in use.
    std::set<Combination> combinationsOf(Key key) const;
    // Holds `wanted` under `id` in place of what it held; on a refusal holds what it held.
    Grab hold(int id, const std::set<Combination>& wanted);
    // After a layout switch: each key on the keys that type it now.
    void grabAgain();
    // 0, or the X error that refused one of the variants (the others are let go).
    uint8_t grabOne(Combination combination);
    void ungrab(const std::set<Combination>& combinations, const std::set<Combination>& keep = {});

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::unique_ptr<X11KeyboardLayout> layout_;
    std::map<int, Key> keys_;  // what each id asked for
    std::map<int, std::set<Combination>> grabs_;
};

}  // namespace quillaro::app
