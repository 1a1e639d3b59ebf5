/*
 * Checks how a Shortcut is shown, when it carries a warning, how it is made from a key press and
 * how it survives a trip through JSON. The label and caution table runs as a parameterized suite;
 * the other tests call the methods directly. A shortcut is a key code, a set of modifier bits and
 * the key's label.
 */
#include "app/delivery/shortcut.h"

#include <gtest/gtest.h>

#include "app/platform/key_map.h"

namespace quillaro::app {

namespace {

using namespace KeyMap;
using quillaro::JSONValue;

// Key code 0 is a real key here, so zero can't be used to mean "no key".
constexpr uint32_t kK = 40, kA = 0, kF5 = 96;

// An empty caution means the shortcut is expected to give no warning.
struct LabelCase {
    Shortcut shortcut;
    std::string label;
    std::optional<std::string> caution;
};

class ShortcutLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ShortcutLabels, LabelAndCaution) {
    const auto& c = GetParam();
    EXPECT_EQ(c.shortcut.label(), c.label);
    EXPECT_EQ(c.shortcut.caution(), c.caution);
}

// Warnings depend on key and modifiers together. A typing key alone or with Shift warns, but F5
// alone does not. Super warns alone or with Shift; adding Ctrl or Alt lifts it. Alt alone warns on
// K and Space, not on F5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortcutLabels,
    ::testing::Values(
        LabelCase{Shortcut::defaultShortcut(), "Ctrl+Alt+Space", std::nullopt},
        LabelCase{{kF5, 0, "F5"}, "F5", std::nullopt},
        LabelCase{{kSpace, 0, "Space"}, "Space",
                  "Space will stop typing that key in other apps while Quillaro is running."},
        LabelCase{{kA, kShift, "A"}, "Shift+A", "Shift+A will stop typing that key in other apps while Quillaro is running."},
        LabelCase{{kK, kCommand, "K"}, "Super+K", "Other apps use Super+K. Quillaro will take it over everywhere."},
        LabelCase{{kK, kCommand | kShift, "K"}, "Shift+Super+K",
                  "Other apps use Shift+Super+K. Quillaro will take it over everywhere."},
        LabelCase{{kK, kCommand | kOption, "K"}, "Alt+Super+K", std::nullopt},
        LabelCase{{kK, kCommand | kControl, "K"}, "Ctrl+Super+K", std::nullopt},
        LabelCase{{kK, kOption, "K"}, "Alt+K", "Alt+K normally types a special character. Quillaro will take it over."},
        LabelCase{{kF5, kOption, "F5"}, "Alt+F5", std::nullopt},
        LabelCase{{kSpace, kOption, "Space"}, "Alt+Space",
                  "Alt+Space normally types a special character. Quillaro will take it over."},
        LabelCase{{kK, kControl | kShift, "K"}, "Ctrl+Shift+K", std::nullopt}));

TEST(Shortcut, KeycapsListModifiersInOrderThenTheKey) {
    // The bits are combined in a different order from the expected keycaps, which come out in a
    // fixed order.
    Shortcut all{kK, kCommand | kShift | kOption | kControl, "K"};
    EXPECT_EQ(all.keycaps(), (std::vector<std::string>{"Ctrl", "Alt", "Shift", "Super", "K"}));
    EXPECT_EQ(Shortcut::names().size(), 33u);
}

TEST(Shortcut, FromAKeyPress) {
    // Escape is refused even with a modifier, while the presses below give a shortcut, F5 and A
    // without any modifier included.
    EXPECT_EQ(Shortcut::from(kEscape, kControl, ""), std::nullopt);
    EXPECT_EQ(Shortcut::from(kF5, 0, ""), (Shortcut{kF5, 0, "F5"}));
    // Typed text is trimmed and uppercased, beyond ASCII too. F5 gets its name although the text
    // is empty, and blank text on key 0 falls back to "Key 0".
    EXPECT_EQ(Shortcut::from(kK, kControl | kOption, " k "), (Shortcut{kK, kControl | kOption, "K"}));
    EXPECT_EQ(Shortcut::from(kA, kShift, "é"), (Shortcut{kA, kShift, "É"}));
    EXPECT_EQ(Shortcut::from(kA, 0, " \t"), (Shortcut{kA, 0, "Key 0"}));
    // Modifier bits beyond the four are not part of a shortcut.
    EXPECT_EQ(Shortcut::from(kK, kControl | 0x10000, "k")->modifiers, kControl);
}

TEST(Shortcut, JSONRoundTripNeedsAllThreeKeys) {
    Shortcut shortcut{kK, kControl | kShift, "K"};
    // Comparing the text also fixes the member order. The modifiers are stored as one number: 4608
    // is 4096 + 512, two bits set.
    EXPECT_EQ(shortcut.toJSON().compact(), R"({"keyCode":40,"modifiers":4608,"keyLabel":"K"})");
    EXPECT_EQ(Shortcut::fromJSON(*JSONValue::parse(shortcut.toJSON().compact())), shortcut);
    // Each entry is valid JSON, so the refusal must come from fromJSON: a missing label, a string,
    // negative or fractional key code, modifiers of 2^32, one past the 32-bit range, and values
    // that are not objects.
    for (const char* bad : {R"({"keyCode":40,"modifiers":4608})", R"({"keyCode":"40","modifiers":0,"keyLabel":"K"})",
                            R"({"keyCode":-1,"modifiers":0,"keyLabel":"K"})",
                            R"({"keyCode":40,"modifiers":4294967296,"keyLabel":"K"})",
                            R"({"keyCode":1.5,"modifiers":0,"keyLabel":"K"})", R"("Ctrl+K")", "[]"})
        EXPECT_EQ(Shortcut::fromJSON(*JSONValue::parse(bad)), std::nullopt) << bad;
}

}  // namespace

}  // namespace quillaro::app
