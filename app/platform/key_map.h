// The one table between the stored shortcut's form of a key (a virtual key
// code and a modifier mask as the shortcut file keeps them) and the keys of
// this desktop: X keysyms and modifier masks, and Qt's key names.
#pragma once

#include <Qt>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillaro::app {

namespace KeyMap {

// The stored form's modifier bits.
inline constexpr uint32_t kCommand = 256;
inline constexpr uint32_t kShift = 512;
inline constexpr uint32_t kOption = 2048;
inline constexpr uint32_t kControl = 4096;

// Virtual key codes the app names itself.
inline constexpr uint32_t kReturn = 36;
inline constexpr uint32_t kSpace = 49;
inline constexpr uint32_t kEscape = 53;
inline constexpr uint32_t kD = 2;
// The digit keys 1 to 9 of the top row.
inline constexpr uint32_t kDigits[9] = {18, 19, 20, 21, 23, 22, 26, 28, 25};

// The X keysym of a key code; absent for a code this table does not hold.
std::optional<uint32_t> keysym(uint32_t keyCode);
// The key code of an X keysym (either case of a letter); absent when none.
std::optional<uint32_t> keyCodeOfKeysym(uint32_t keysym);
// The key code of a Qt key (keypad keys come only through their keysyms).
std::optional<uint32_t> keyCodeOfQtKey(int qtKey);

// A key of the keyboard as the layout has it: the X server's key code of the
// key and the keysyms on its levels, the unshifted one first. It counts as a
// digit when any level carries one (the top row of a French layout types
// "&é\"'(" unshifted), else as the first of its keysyms this table holds,
// else, when it types a letter of the layout unshifted (ñ, ç, ß, ø…), as the
// key at its place on the keyboard; absent otherwise.
std::optional<uint32_t> keyCodeOfKey(uint32_t hardwareKey, const std::vector<uint32_t>& levels);
// The text a keysym types (what a key shows as its label); empty for none.
std::string characterOf(uint32_t keysym);

// Control → Control, Option → Alt (Mod1), Shift → Shift, Command → Super (Mod4).
uint16_t xModifiers(uint32_t modifiers);
// The reverse for an X event's state; Lock, NumLock and the rest are dropped.
uint32_t modifiersOfX(uint16_t state);
uint32_t modifiersOfQt(Qt::KeyboardModifiers modifiers);
// A Qt key that is only a modifier or a lock (or unknown): pressed alone, it types nothing.
bool isModifierKey(int qtKey);

}  // namespace KeyMap

}  // namespace quillaro::app
