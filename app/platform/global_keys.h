// Keys that reach the app whatever program has the keyboard. A key is named
// as the stored shortcut names it: a virtual key code and a modifier mask of
// the stored form (see KeyMap); the implementation turns it into the display
// server's keys in the keyboard layout in use, and again whenever the user
// switches layouts. Each grab carries the caller's id, which its presses report.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quillaro::app {

class GlobalKeys {
public:
    enum class Grab {
        grabbed,
        inUse,        // another program holds this key
        unavailable,  // no display to grab on, or a key this keyboard does not have
    };

    virtual ~GlobalKeys() = default;

    // Grabs the key under `id`, replacing what that id held before only when
    // the new grab succeeds.
    virtual Grab grab(int id, uint32_t keyCode, uint32_t modifiers) = 0;
    virtual void release(int id) = 0;
    // The keysyms on the levels of a hardware key (the display server's key
    // code) in the layout it was typed in, the unshifted one first; empty
    // when unknown. `nativeState` is the key event's own state (Qt's native
    // modifiers), which tells that layout.
    virtual std::vector<uint32_t> levelsOf(uint32_t hardwareKey, uint32_t nativeState) const = 0;

    // Called on the GUI thread with the id of a grabbed key that was pressed.
    std::function<void(int id)> onPressed;
};

}  // namespace quillaro::app
