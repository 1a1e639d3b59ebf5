// The shortcut on other keyboard layouts, on a real X server: a key is
// recorded by the key pressed with all its modifiers, Shift too, shown by
// what it types unshifted, and the recorded shortcut then works as pressed.
// The layout's own letters (ñ, ç, ü, ø…) are keys like any letter; a key
// the shortcut cannot hold (a dead key) is refused with the reason.
#include <gtest/gtest.h>

#include <QTest>

#include "app_support/qt_printing.h"
#include "app_support/recorder_on_x11.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(ShortcutLayouts, AKeyIsRecordedAsPressedAndNamedByWhatItTypes) {
    struct Case {
        const char* layout;
        const char* keys;  // as xdotool presses them on that layout
        const char* label;
    } cases[] = {
        {"us", "ctrl+shift+1", "Ctrl+Shift+1"},
        {"fr", "ctrl+alt+ampersand", "Ctrl+Alt+&"},     // the "1" key, unshifted
        {"fr", "ctrl+shift+eacute", "Ctrl+Shift+É"},    // the "2" key, Shift and all
        {"de", "ctrl+alt+z", "Ctrl+Alt+Z"},             // the layout's own Z, where "y" is on "us"
        // The layout's own letters, pressed by their keys (keycodes).
        {"es", "ctrl+alt+47", "Ctrl+Alt+Ñ"},
        {"es", "ctrl+shift+47", "Ctrl+Shift+Ñ"},
        {"es", "ctrl+alt+51", "Ctrl+Alt+Ç"},
        {"fr", "ctrl+alt+48", "Ctrl+Alt+Ù"},
        {"de", "ctrl+alt+34", "Ctrl+Alt+Ü"},
        {"no", "ctrl+alt+47", "Ctrl+Alt+Ø"},
        {"no", "ctrl+alt+34", "Ctrl+Alt+Å"},
        // A script of its own: the Arabic letter of the key (AC01), as the layout
        // alone, and as the one in use beside "us", the key typed in it.
        {"ara", "ctrl+alt+38", "Ctrl+Alt+ش"},
        {"us,ara", "ctrl+alt+Arabic_sheen", "Ctrl+Alt+ش"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keys);
        KeyboardLayout layout(c.layout);
        ASSERT_TRUE(layout.applied());
        RecorderOnX11 recorder;
        ASSERT_TRUE(recorder.exposed);
        EXPECT_TRUE(recorder.record(c.keys));
        EXPECT_EQ(recorder.app->shortcut().label(), c.label);
        EXPECT_FALSE(recorder.app->shortcutError());
        // Grabbed as recorded: the same keys open the popup.
        ASSERT_TRUE(xdotool({"key", c.keys}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.toggles() == 1; }, 20000));
    }
}

// A letter shortcut goes with the layout the user switches to: recorded on
// "de", its Z is grabbed again where "us" has it, the key it leaves (the Y
// of "us") types again, and back on "de" it is where it was.
TEST(ShortcutLayouts, ALetterShortcutFollowsALayoutSwitch) {
    KeyboardLayout layout("de");
    ASSERT_TRUE(layout.applied());
    RecorderOnX11 recorder;
    ASSERT_TRUE(recorder.exposed);
    ASSERT_TRUE(recorder.record("ctrl+alt+z"));
    ASSERT_EQ(recorder.app->shortcut().label(), "Ctrl+Alt+Z");

    // Once the app has read the layout switched to (it grabs again as it reads it).
    const auto switchedTo = [&](const std::string& name, uint32_t zKey) {
        return layout.change(name) && QTest::qWaitFor([&] {
                   const auto levels = recorder.fakes.platform.keys->levelsOf(zKey, 0);
                   return !levels.empty() && levels.front() == 'z';
               }, 20000);
    };
    ASSERT_TRUE(switchedTo("us", 52));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+y"}));
    QTest::qWait(500);
    EXPECT_EQ(recorder.toggles(), 0) << "the Y of \"us\" still opens the popup";
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+z"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.toggles() == 1; }, 20000));

    ASSERT_TRUE(switchedTo("de", 29));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+z"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.toggles() == 2; }, 20000));
}

TEST(ShortcutLayouts, AKeyWithoutAPlaceInAShortcutIsRefusedWithTheReason) {
    KeyboardLayout layout("de");
    ASSERT_TRUE(layout.applied());
    RecorderOnX11 recorder;
    ASSERT_TRUE(recorder.exposed);
    QuillaroModel& app = *recorder.app;

    app.recordShortcut(&recorder.window);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+49"}));  // the dead key ^
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shortcutError().has_value(); }, 20000));
    EXPECT_TRUE(app.shortcutError()->startsWith(QStringLiteral("That key can't be part of a shortcut")));
    EXPECT_TRUE(app.recording()) << "another key may still be pressed";
    EXPECT_EQ(app.shortcut(), Shortcut::defaultShortcut());
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.recording(); }, 20000));
}

}  // namespace
}  // namespace quillaro::testing
