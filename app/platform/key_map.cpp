/*
 * Translates keys between the stored form's codes, X keysyms, Qt's keys and the X server's key
 * codes by searching two constant tables, and modifier masks bit by bit. A typed key goes through
 * keyCodeOfKey(), which tries the symbols on its levels first and falls back on its place on the
 * keyboard for letters the table lacks. characterOf() turns a keysym into text by way of its code
 * point. No state is kept between calls, and what has no match comes back as an absent value or an
 * empty string.
 */
#include "app/platform/key_map.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <QChar>

namespace quillaro::app {

namespace KeyMap {
namespace {

// The rows are searched from the top and the first match wins, so a code, a keysym or a nonzero Qt
// key must not appear twice. The rows with 0 are all keypad keys: Qt gives a keypad digit the same
// key value as the digit in the main block, so it could not tell them apart.
struct Key {
    uint32_t code;
    uint32_t keysym;
    int qtKey;  // 0: none
};

// X masks of the core protocol.
constexpr uint16_t kXShift = 1 << 0;
constexpr uint16_t kXControl = 1 << 2;
constexpr uint16_t kXMod1 = 1 << 3;
constexpr uint16_t kXMod4 = 1 << 6;

// The codes have gaps (51 is followed by 53) and do not follow the characters (5 is 23, 6 is 22),
// so lookups compare `code` and never use it as an index.
constexpr Key kKeys[] = {
    {0, XK_a, Qt::Key_A},   {1, XK_s, Qt::Key_S},   {2, XK_d, Qt::Key_D},   {3, XK_f, Qt::Key_F},
    {4, XK_h, Qt::Key_H},   {5, XK_g, Qt::Key_G},   {6, XK_z, Qt::Key_Z},   {7, XK_x, Qt::Key_X},
    {8, XK_c, Qt::Key_C},   {9, XK_v, Qt::Key_V},   {11, XK_b, Qt::Key_B},  {12, XK_q, Qt::Key_Q},
    {13, XK_w, Qt::Key_W},  {14, XK_e, Qt::Key_E},  {15, XK_r, Qt::Key_R},  {16, XK_y, Qt::Key_Y},
    {17, XK_t, Qt::Key_T},  {18, XK_1, Qt::Key_1},  {19, XK_2, Qt::Key_2},  {20, XK_3, Qt::Key_3},
    {21, XK_4, Qt::Key_4},  {22, XK_6, Qt::Key_6},  {23, XK_5, Qt::Key_5},  {24, XK_equal, Qt::Key_Equal},
    {25, XK_9, Qt::Key_9},  {26, XK_7, Qt::Key_7},  {27, XK_minus, Qt::Key_Minus}, {28, XK_8, Qt::Key_8},
    {29, XK_0, Qt::Key_0},  {30, XK_bracketright, Qt::Key_BracketRight}, {31, XK_o, Qt::Key_O},
    {32, XK_u, Qt::Key_U},  {33, XK_bracketleft, Qt::Key_BracketLeft}, {34, XK_i, Qt::Key_I},
    {35, XK_p, Qt::Key_P},  {36, XK_Return, Qt::Key_Return}, {37, XK_l, Qt::Key_L}, {38, XK_j, Qt::Key_J},
    {39, XK_apostrophe, Qt::Key_Apostrophe}, {40, XK_k, Qt::Key_K}, {41, XK_semicolon, Qt::Key_Semicolon},
    {42, XK_backslash, Qt::Key_Backslash}, {43, XK_comma, Qt::Key_Comma}, {44, XK_slash, Qt::Key_Slash},
    {45, XK_n, Qt::Key_N},  {46, XK_m, Qt::Key_M},  {47, XK_period, Qt::Key_Period}, {48, XK_Tab, Qt::Key_Tab},
    {49, XK_space, Qt::Key_Space}, {50, XK_grave, Qt::Key_QuoteLeft}, {51, XK_BackSpace, Qt::Key_Backspace},
    {53, XK_Escape, Qt::Key_Escape}, {64, XK_F17, Qt::Key_F17}, {65, XK_KP_Decimal, 0},
    {67, XK_KP_Multiply, 0}, {69, XK_KP_Add, 0}, {71, XK_Clear, Qt::Key_Clear}, {75, XK_KP_Divide, 0},
    {76, XK_KP_Enter, Qt::Key_Enter}, {78, XK_KP_Subtract, 0}, {79, XK_F18, Qt::Key_F18},
    {80, XK_F19, Qt::Key_F19}, {81, XK_KP_Equal, 0}, {82, XK_KP_0, 0}, {83, XK_KP_1, 0},
    {84, XK_KP_2, 0}, {85, XK_KP_3, 0}, {86, XK_KP_4, 0}, {87, XK_KP_5, 0}, {88, XK_KP_6, 0},
    {89, XK_KP_7, 0}, {90, XK_F20, Qt::Key_F20}, {91, XK_KP_8, 0}, {92, XK_KP_9, 0},
    {96, XK_F5, Qt::Key_F5}, {97, XK_F6, Qt::Key_F6}, {98, XK_F7, Qt::Key_F7}, {99, XK_F3, Qt::Key_F3},
    {100, XK_F8, Qt::Key_F8}, {101, XK_F9, Qt::Key_F9}, {103, XK_F11, Qt::Key_F11},
    {105, XK_F13, Qt::Key_F13}, {106, XK_F16, Qt::Key_F16}, {107, XK_F14, Qt::Key_F14},
    {109, XK_F10, Qt::Key_F10}, {111, XK_F12, Qt::Key_F12}, {113, XK_F15, Qt::Key_F15},
    {114, XK_Insert, Qt::Key_Insert}, {115, XK_Home, Qt::Key_Home}, {116, XK_Prior, Qt::Key_PageUp},
    {117, XK_Delete, Qt::Key_Delete}, {118, XK_F4, Qt::Key_F4}, {119, XK_End, Qt::Key_End},
    {120, XK_F2, Qt::Key_F2}, {121, XK_Next, Qt::Key_PageDown}, {122, XK_F1, Qt::Key_F1},
    {123, XK_Left, Qt::Key_Left}, {124, XK_Right, Qt::Key_Right}, {125, XK_Down, Qt::Key_Down},
    {126, XK_Up, Qt::Key_Up},
};

// The keys of the main block by their place: the X server's key code of a
// standard PC keyboard (evdev) and the stored form's code of the key there.
struct Place {
    uint32_t hardwareKey;
    uint32_t code;
};

constexpr Place kPlaces[] = {
    {49, 50},                                                                           // grave
    {10, 18}, {11, 19}, {12, 20}, {13, 21}, {14, 23}, {15, 22}, {16, 26}, {17, 28}, {18, 25}, {19, 29},
    {20, 27}, {21, 24},                                                                 // minus, equal
    {24, 12}, {25, 13}, {26, 14}, {27, 15}, {28, 17}, {29, 16}, {30, 32}, {31, 34}, {32, 31}, {33, 35},
    {34, 33}, {35, 30},                                                                 // brackets
    {38, 0},  {39, 1},  {40, 2},  {41, 3},  {42, 5},  {43, 4},  {44, 38}, {45, 40}, {46, 37},
    {47, 41}, {48, 39}, {51, 42},                                                       // ; ' backslash
    {52, 6},  {53, 7},  {54, 8},  {55, 9},  {56, 11}, {57, 45}, {58, 46},
    {59, 43}, {60, 47}, {61, 44},                                                       // , . /
    {94, 10},                                                                           // the key beside left Shift
};

// The character a keysym stands for; 0 for none. Latin-1 keysyms are their
// own code points; the rest of Unicode is offset by 0x01000000; the older
// keysyms of other scripts (Arabic, Cyrillic, Greek, Hebrew…) below the
// keys' own (function, keypad, modifier keys) are looked up.
char32_t codePointOf(uint32_t sym) {
    char32_t c = 0;
    // Control codes (below 0x20, and 0x7f to 0x9f) match no branch and stay 0. Keysyms from 0xff00
    // up, such as Return, are kept from xkb_keysym_to_utf32, which would give some of them control
    // characters. For the offset range, 0x010020ac gives 0x20ac, the euro sign.
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) c = sym;
    else if (sym >= 0x01000100 && sym <= 0x0110ffff) c = sym - 0x01000000;
    else if (sym > 0xff && sym < 0xff00) c = xkb_keysym_to_utf32(sym);
    // UTF-16's surrogate halves are no characters: UTF-8 has no form for them.
    if (c >= 0xd800 && c <= 0xdfff) return 0;
    return c;
}

// Ignores the layout: hardware key 24 gives 12, the code of Q in kKeys, whatever letter the layout
// puts there.
std::optional<uint32_t> codeOfPlace(uint32_t hardwareKey) {
    for (const auto& place : kPlaces)
        if (place.hardwareKey == hardwareKey) return place.code;
    return std::nullopt;
}

}  // namespace

std::optional<uint32_t> keysym(uint32_t keyCode) {
    for (const auto& key : kKeys)
        if (key.code == keyCode) return key.keysym;
    return std::nullopt;
}

std::optional<uint32_t> keyCodeOfKeysym(uint32_t sym) {
    // The table holds letters in lower case only, so a capital is shifted down first: XK_A, 0x41,
    // becomes XK_a, 0x61.
    if (sym >= XK_A && sym <= XK_Z) sym += XK_a - XK_A;
    for (const auto& key : kKeys)
        if (key.keysym == sym) return key.code;
    return std::nullopt;
}

std::optional<uint32_t> keyCodeOfQtKey(int qtKey) {
    // 0 marks the rows without a Qt key; without this check it would match the first of them and
    // give 65, the keypad's decimal key.
    if (qtKey == 0) return std::nullopt;
    for (const auto& key : kKeys)
        if (key.qtKey == qtKey) return key.code;
    return std::nullopt;
}

// A digit on any level comes first, so the key that types "-" plain and "6" with Shift on a French
// keyboard gives 22, the code of 6, and not 27, that of minus. After that the earliest level in
// the table wins. A Cyrillic letter on hardware key 24 matches neither pass and gets 12 from its
// place.
std::optional<uint32_t> keyCodeOfKey(uint32_t hardwareKey, const std::vector<uint32_t>& levels) {
    for (uint32_t sym : levels)
        if (sym >= XK_0 && sym <= XK_9) return keyCodeOfKeysym(sym);
    for (uint32_t sym : levels)
        if (auto code = keyCodeOfKeysym(sym)) return code;
    // The layout's own letters have no code of their own in the stored form.
    if (!levels.empty() && QChar::isLetter(codePointOf(levels.front()))) return codeOfPlace(hardwareKey);
    return std::nullopt;
}

std::string characterOf(uint32_t sym) {
    const char32_t c = codePointOf(sym);
    // Without this, a keysym that has no character would give a string holding one NUL byte.
    if (c == 0) return {};
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // UTF-8 by hand: the first byte carries the length and the top bits, each later byte six
        // more. For é, 0xe9, this gives 0xc3 and 0xa9.
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        // For the euro sign, 0x20ac, the three bytes are 0xe2, 0x82 and 0xac.
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
    return out;
}

// Bits other than these four are dropped. Control with Shift gives 4 | 1, which is 5.
uint16_t xModifiers(uint32_t modifiers) {
    uint16_t mask = 0;
    if (modifiers & kControl) mask |= kXControl;
    if (modifiers & kOption) mask |= kXMod1;
    if (modifiers & kShift) mask |= kXShift;
    if (modifiers & kCommand) mask |= kXMod4;
    return mask;
}

// Undoes xModifiers() for the four modifiers it knows. Other state bits, such as Caps Lock's, are
// ignored, so a lock that is on does not change the result.
uint32_t modifiersOfX(uint16_t state) {
    uint32_t modifiers = 0;
    if (state & kXControl) modifiers |= kControl;
    if (state & kXMod1) modifiers |= kOption;
    if (state & kXShift) modifiers |= kShift;
    if (state & kXMod4) modifiers |= kCommand;
    return modifiers;
}

// Pairs Alt and Meta with the same stored bits that modifiersOfX() gives Mod1 and Mod4, so both
// routes agree where the keyboard has Alt and Super on those masks.
uint32_t modifiersOfQt(Qt::KeyboardModifiers qt) {
    uint32_t modifiers = 0;
    if (qt & Qt::ControlModifier) modifiers |= kControl;
    if (qt & Qt::AltModifier) modifiers |= kOption;
    if (qt & Qt::ShiftModifier) modifiers |= kShift;
    if (qt & Qt::MetaModifier) modifiers |= kCommand;
    return modifiers;
}

// The lock keys count as modifiers here, and so does Key_unknown, a key that Qt could not name.
bool isModifierKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_unknown:
            return true;
        default:
            return false;
    }
}

}  // namespace KeyMap

}  // namespace quillaro::app
