#include "app/delivery/hotkeys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QtTest/QTest>

#include "app/platform/fake/fake_global_keys.h"
#include "app/platform/key_map.h"

namespace quillaro::app {

namespace {

using namespace KeyMap;

class HotkeysTest : public ::testing::Test {
protected:
    HotkeysTest() {
        hotkeys.onToggle = [this] { events.push_back("toggle"); };
        hotkeys.onPanelKey = [this](uint32_t code) { events.push_back("panel " + std::to_string(code)); };
    }

    FakeGlobalKeys keys;
    double now = 100;
    Hotkeys hotkeys{keys, [this] { return now; }};
    std::vector<std::string> events;
};

// The panel keys are never grabbed; Escape only while asked for, and not from a program that holds it.
TEST_F(HotkeysTest, TheShortcutAndEscapeWhileAskedForAreTheOnlyGrabs) {
    hotkeys.onEscape = [this] { events.push_back("escape"); };
    EXPECT_EQ(hotkeys.registerMain(Shortcut::defaultShortcut()), GlobalKeys::Grab::grabbed);
    hotkeys.setPanelKeys({18, 19, kReturn, kD});
    EXPECT_EQ(keys.grabs, (std::map<int, FakeGlobalKeys::Key>{{1, {kSpace, kControl | kOption}}}));
    hotkeys.grabEscape(true);
    EXPECT_EQ(keys.grabs, (std::map<int, FakeGlobalKeys::Key>{{1, {kSpace, kControl | kOption}}, {2, {kEscape, 0}}}));
    keys.press(1);
    keys.press(2);
    EXPECT_EQ(events, (std::vector<std::string>{"toggle", "escape"}));
    hotkeys.grabEscape(false);
    EXPECT_FALSE(keys.press(2));

    keys.taken.insert({kEscape, 0});
    hotkeys.grabEscape(true);
    EXPECT_FALSE(hotkeys.escapeGrabbed());
    EXPECT_FALSE(keys.press(2));
}

TEST_F(HotkeysTest, AShortcutInUseKeepsTheOldOne) {
    ASSERT_EQ(hotkeys.registerMain(Shortcut::defaultShortcut()), GlobalKeys::Grab::grabbed);
    keys.taken.insert({96, 0});
    EXPECT_EQ(hotkeys.registerMain({96, 0, "F5"}), GlobalKeys::Grab::inUse);
    EXPECT_TRUE(hotkeys.hasMain());
    EXPECT_EQ(keys.grabs[1], (FakeGlobalKeys::Key{kSpace, kControl | kOption}));
}

TEST_F(HotkeysTest, ReleasesEverythingWhenItGoes) {
    {
        Hotkeys other(keys);
        (void)other.registerMain(Shortcut::defaultShortcut());
        other.grabEscape(true);
    }
    EXPECT_TRUE(keys.grabs.empty());
    EXPECT_FALSE(keys.press(1));
}

// A digit counts with Shift too, as a French layout types it; Return and D
// only alone.
TEST_F(HotkeysTest, PanelKeysActOnlyOnListedKeysWithoutModifiersSaveShiftOnADigit) {
    hotkeys.setPanelKeys({18, 19, kD});
    EXPECT_TRUE(hotkeys.handleTypedKey(19, 0));
    EXPECT_FALSE(hotkeys.handleTypedKey(20, 0));
    EXPECT_TRUE(hotkeys.handleTypedKey(18, kShift));
    EXPECT_FALSE(hotkeys.handleTypedKey(18, kControl));
    EXPECT_FALSE(hotkeys.handleTypedKey(18, kShift | kOption));
    EXPECT_FALSE(hotkeys.handleTypedKey(kD, kShift));
    hotkeys.setPanelKeys({});
    EXPECT_FALSE(hotkeys.handleTypedKey(18, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"panel 19", "panel 18"}));
}

TEST_F(HotkeysTest, TheAllowKeyWaitsHalfASecondAfterANewRequest) {
    auto first = quillaro::UUID::random(), second = quillaro::UUID::random();
    hotkeys.setPanelKeys({kReturn, kD}, first);
    EXPECT_TRUE(hotkeys.handleTypedKey(kReturn, 0));  // taken, but not acted on
    EXPECT_TRUE(hotkeys.handleTypedKey(kD, 0));       // deny is never held back
    now += 0.5;
    EXPECT_TRUE(hotkeys.handleTypedKey(kReturn, 0));
    // The same request again keeps its time; a new one starts the delay anew.
    hotkeys.setPanelKeys({kReturn, kD}, first);
    EXPECT_TRUE(hotkeys.handleTypedKey(kReturn, 0));
    hotkeys.setPanelKeys({kReturn, kD}, second);
    hotkeys.handleTypedKey(kReturn, 0);
    now += 0.49;
    hotkeys.handleTypedKey(kReturn, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"panel 2", "panel 36", "panel 36"}));
}

// Panel keys act only in the window that takes them and never in a text
// field: a digit typed into a reply reaches the reply.
TEST_F(HotkeysTest, PanelKeysActOnlyInThePanelAndNeverInATextField) {
    QWidget panel, other;
    QWidget button(&panel);
    QLineEdit field(&panel), elsewhere(&other);
    hotkeys.takesPanelKeys = [&](const QWidget& receiver) { return receiver.window() == &panel; };
    qApp->installEventFilter(&hotkeys);
    hotkeys.setPanelKeys({18, kD});
    QTest::keyClick(&button, Qt::Key_1);
    QTest::keyClick(&button, Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(&field, Qt::Key_1);
    QTest::keyClick(&field, Qt::Key_D);
    QTest::keyClick(&elsewhere, Qt::Key_1);
    hotkeys.takesPanelKeys = nullptr;
    QTest::keyClick(&button, Qt::Key_1);
    qApp->removeEventFilter(&hotkeys);
    EXPECT_EQ(events, (std::vector<std::string>{"panel 18"}));
    EXPECT_EQ(field.text(), "1d");
    EXPECT_EQ(elsewhere.text(), "1");
}

// A control the user moved to with Tab owns Return: it is not the Allow key
// there, also as the key goes on to the control's parents, while the digits
// and D still act.
TEST_F(HotkeysTest, ReturnOnAControlThatOwnsItIsNotThePanels) {
    QWidget panel;
    QWidget chosen(&panel), other(&panel);
    chosen.setFocusPolicy(Qt::StrongFocus);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    chosen.setFocus();
    hotkeys.takesPanelKeys = [&](const QWidget& receiver) { return receiver.window() == &panel; };
    hotkeys.ownsReturn = [&](const QWidget& receiver) { return &receiver == &chosen; };
    qApp->installEventFilter(&hotkeys);
    hotkeys.setPanelKeys({18, kReturn, kD});
    QTest::keyClick(&chosen, Qt::Key_Return);
    QTest::keyClick(&chosen, Qt::Key_1);
    QTest::keyClick(&chosen, Qt::Key_D);
    chosen.clearFocus();
    QTest::keyClick(&other, Qt::Key_Return);
    qApp->removeEventFilter(&hotkeys);
    EXPECT_EQ(events, (std::vector<std::string>{"panel 18", "panel 2", "panel 36"}));
}

}  // namespace

}  // namespace quillaro::app
