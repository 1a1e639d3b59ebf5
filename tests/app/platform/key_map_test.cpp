#include "app/platform/key_map.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace quillaro::app {

namespace {

using namespace KeyMap;

struct KeyCase {
    uint32_t code;
    uint32_t keysym;
    int qtKey;
};

TEST(KeyMap, KeysOfTheStoredFormAndOfThisDesktop) {
    const KeyCase cases[] = {
        {49, XK_space, Qt::Key_Space},   {0, XK_a, Qt::Key_A},        {2, XK_d, Qt::Key_D},
        {18, XK_1, Qt::Key_1},           {25, XK_9, Qt::Key_9},       {36, XK_Return, Qt::Key_Return},
        {53, XK_Escape, Qt::Key_Escape}, {96, XK_F5, Qt::Key_F5},     {90, XK_F20, Qt::Key_F20},
        {116, XK_Prior, Qt::Key_PageUp}, {123, XK_Left, Qt::Key_Left}, {50, XK_grave, Qt::Key_QuoteLeft},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keysym(c.code), c.keysym) << c.code;
        EXPECT_EQ(keyCodeOfKeysym(c.keysym), c.code) << c.code;
        EXPECT_EQ(keyCodeOfQtKey(c.qtKey), c.code) << c.code;
    }
    EXPECT_EQ(keyCodeOfKeysym(XK_D), 2u);  // a shifted letter is the same key
    EXPECT_EQ(keyCodeOfKeysym(XK_KP_1), 83u);
    EXPECT_EQ(keysym(10), std::nullopt);   // a key of other keyboards only
    EXPECT_EQ(keyCodeOfKeysym(XK_Shift_L), std::nullopt);
    EXPECT_EQ(keyCodeOfQtKey(0), std::nullopt);
}

// Keys of real layouts by the X server's key code and their levels.
TEST(KeyMap, AKeyOfTheLayoutCountsAsItsDigitItsKeyOrItsPlace) {
    const struct {
        const char* key;
        uint32_t hardwareKey;
        std::vector<uint32_t> levels;
        std::optional<uint32_t> code;
    } cases[] = {
        {"us ;", 47, {XK_semicolon, XK_colon}, 41},
        {"fr é, the 2 key", 11, {XK_eacute, XK_2, XK_asciitilde}, 19},
        {"fr a, where us has q", 24, {XK_a, XK_A}, 0},
        {"es ñ", 47, {XK_ntilde, XK_Ntilde}, 41},
        {"es ç", 51, {XK_ccedilla, XK_Ccedilla, XK_braceright}, 42},
        {"no æ", 48, {XK_ae, XK_AE}, 39},
        {"no å", 34, {XK_aring, XK_Aring, XK_dead_diaeresis}, 33},
        {"de ß, a backslash on a level", 20, {XK_ssharp, XK_question, XK_backslash}, 42},
        {"de ^, no letter", 49, {XK_dead_circumflex, XK_degree}, std::nullopt},
        {"a letter on a key with no place", 200, {XK_ntilde}, std::nullopt},
        {"no levels", 47, {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyCodeOfKey(c.hardwareKey, c.levels), c.code) << c.key;
}

TEST(KeyMap, Modifiers) {
    EXPECT_EQ(xModifiers(kControl | kOption), 4 | 8);
    EXPECT_EQ(xModifiers(kShift | kCommand), 1 | 64);
    // Lock and NumLock (Mod2) are no part of a shortcut.
    EXPECT_EQ(modifiersOfX(4 | 8 | 2 | 16), kControl | kOption);
    EXPECT_EQ(modifiersOfX(1 | 64), kShift | kCommand);
    EXPECT_EQ(modifiersOfQt(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier),
              kControl | kOption | kShift | kCommand);
}

// Any program may set the keyboard's mapping: a keysym that names no
// character (a surrogate half among them) types nothing, never bad UTF-8.
TEST(KeyMap, CharacterOfAKeysym) {
    const std::pair<uint32_t, std::string> cases[] = {
        {XK_a, "a"},
        {XK_eacute, "\xc3\xa9"},
        {0x010020ac, "\xe2\x82\xac"},      // €
        {0x0101f600, "\xf0\x9f\x98\x80"},  // an emoji, beyond the first plane
        {0x0100d7ff, "\xed\x9f\xbf"},
        {0x0100d800, ""},
        {0x0100d901, ""},
        {0x0100dfff, ""},
        {0x0100e000, "\xee\x80\x80"},
        {0x0110ffff, "\xf4\x8f\xbf\xbf"},
        {0x01110000, ""},
        {XK_Return, ""},
        {0, ""},
    };
    for (const auto& [keysym, text] : cases) EXPECT_EQ(characterOf(keysym), text) << std::hex << keysym;
}

}  // namespace

}  // namespace quillaro::app
