/*
 * Presses keys through QTest on an ordinary window and checks what the recorder makes of them,
 * with the key grabs and the defaults replaced by fakes. Each test turns recording on with
 * toggle(), sends keys, then checks the recorder's state and the defaults.
 */
#include "app/settings/shortcut_recorder.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "app/platform/fake/fake_global_keys.h"
#include "app/platform/fake/fake_user_defaults.h"
#include "app/platform/key_map.h"
#include "app/shell/hotkeys.h"
#include "app_support/qt_printing.h"

namespace {

class ShortcutRecorderTest : public ::testing::Test {
protected:
    ShortcutRecorderTest() { hotkeys.registerMain(Shortcut::defaultShortcut()); }

    // Declaration order matters: hotkeys is built from keys, and recorder from hotkeys and
    // defaults, so what is used is constructed first and destroyed last.
    FakeGlobalKeys keys;
    Hotkeys hotkeys{keys};
    FakeUserDefaults defaults;
    ShortcutRecorder recorder{hotkeys, defaults, Shortcut::defaultShortcut()};
};

TEST_F(ShortcutRecorderTest, AKeyInUseKeepsRecordingAndAFreeOneIsStored) {
    const auto k = KeyMap::keyCodeOfQtKey(Qt::Key_K), j = KeyMap::keyCodeOfQtKey(Qt::Key_J);
    ASSERT_TRUE(k && j);
    // Marks Control+Option+K as held elsewhere, so its grab is refused; the Alt pressed below
    // counts as kOption.
    keys.taken.insert({*k, KeyMap::kControl | KeyMap::kOption});
    QWidget window;
    window.show();
    recorder.toggle();
    ASSERT_TRUE(recorder.recording());
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.view().error, "Already in use. Try another shortcut.");
    EXPECT_TRUE(recorder.recording());
    EXPECT_FALSE(defaults.value("shortcut"));

    QTest::keyClick(&window, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.view().error, std::nullopt);
    auto stored = defaults.value("shortcut");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Shortcut::fromJSON(*stored), recorder.shortcut());
    EXPECT_EQ(keys.grabs[Hotkeys::kMainId], (FakeGlobalKeys::Key{*j, KeyMap::kControl | KeyMap::kOption}));
}

TEST_F(ShortcutRecorderTest, EscapeOrASecondToggleEndsWithNothingChanged) {
    QWidget window;
    window.show();
    recorder.toggle();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(recorder.recording());
    // With no key in between, the first call starts recording and the second cancels it.
    recorder.toggle();
    recorder.toggle();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.shortcut(), Shortcut::defaultShortcut());
    EXPECT_FALSE(defaults.value("shortcut"));
    // Keys go to the window again.
    EXPECT_FALSE(recorder.handleKey(Qt::Key_J, Qt::ControlModifier, {}));
}

}  // namespace
