// A key typed into the app's windows as the stored form names it, read from
// the layout by the key's hardware code: Shift or a French top row still
// name the key, and a key that carries a digit on any of its levels is that
// digit. The panel's digits and the popup's Ctrl+digits are read here alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QKeyEvent;

namespace quillaro::app {

class GlobalKeys;

struct TypedKey {
    uint32_t keyCode;
    std::string characters;  // what the key types unshifted (its label)
};

// Absent for a key the stored form has no code for (a lone modifier among them).
std::optional<TypedKey> typedKey(const GlobalKeys& keys, const QKeyEvent& key);
// The digit 1 to 9 of a top-row key code; absent for every other code.
std::optional<int> digitOf(uint32_t keyCode);
// The digit a typed key carries; absent for every other key.
std::optional<int> typedDigit(const GlobalKeys& keys, const QKeyEvent& key);

}  // namespace quillaro::app
