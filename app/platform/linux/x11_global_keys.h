// Global keys on X11: passive grabs on the root window, repeated for the
// Lock and NumLock variants so that the keys work with either on. The X
// server refuses a grab that another client holds (BadAccess): "in use".
// A grabbed press holds the keys typed after it until it has been handled,
// so that its handler can put the keyboard where those keys should go.
#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/platform/global_keys.h"

struct xcb_connection_t;

namespace quillaro::app {

class X11GlobalKeys : public GlobalKeys, public QAbstractNativeEventFilter {
public:
    // Uses the application's X connection; without one every grab is unavailable.
    X11GlobalKeys();
    ~X11GlobalKeys() override;

    Grab grab(int id, uint32_t keyCode, uint32_t modifiers) override;
    void release(int id) override;
    std::vector<uint32_t> levelsOf(uint32_t hardwareKey) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    using Combination = std::pair<uint8_t, uint16_t>;  // X keycode, modifier mask

    // The keysyms on the levels of `count` keys from `first`, each key's unshifted one first.
    std::vector<std::vector<uint32_t>> levelsOfKeys(uint8_t first, int count) const;
    // 0, or the X error that refused one of the variants (the others are let go).
    uint8_t grabOne(Combination combination);
    void ungrab(const std::set<Combination>& combinations, const std::set<Combination>& keep = {});

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::map<int, std::set<Combination>> grabs_;
};

}  // namespace quillaro::app
