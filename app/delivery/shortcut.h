// Shortcut: the user's global shortcut, kept in the stored form (a virtual
// key code, a modifier mask and the key's printed name), with the key caps
// the views draw, its text, and a caution for shortcuts that take a typing key.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_value.h"

namespace quillaro::app {

struct Shortcut {
    uint32_t keyCode = 0;
    uint32_t modifiers = 0;
    std::string keyLabel;

    bool operator==(const Shortcut&) const = default;

    // Ctrl+Alt+Space.
    static Shortcut defaultShortcut();
    // The labels of keys without a printable character of their own, in
    // words ("Return", "Left") as the keys are named on Linux.
    static const std::map<uint32_t, std::string>& names();

    // The modifier names in the order Ctrl, Alt, Shift, Super, then the key's label.
    std::vector<std::string> keycaps() const;
    // The key caps joined by "+", e.g. "Ctrl+Alt+Space", "F5".
    std::string label() const;
    // A warning when the shortcut takes over a key other programs type or
    // use; absent when it takes nothing that matters.
    std::optional<std::string> caution() const;

    // The shortcut of a key pressed with these modifiers; `characters` is
    // what the key types without modifiers. Absent only for Escape.
    static std::optional<Shortcut> from(uint32_t keyCode, uint32_t modifiers, const std::string& characters);

    // {"keyCode": …, "modifiers": …, "keyLabel": …}; all three are needed to read it back.
    quillaro::JSONValue toJSON() const;
    static std::optional<Shortcut> fromJSON(const quillaro::JSONValue& json);
};

}  // namespace quillaro::app
