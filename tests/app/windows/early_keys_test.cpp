// The keys typed while the popup opens: kept in order and handed to its field
// before a later key, or, when the popup does not get the keyboard in time,
// none of them.
#include "app/windows/early_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/platform/fake/fake_key_composer.h"
#include "app/platform/fake/fake_window_system.h"

namespace quillaro::app {
namespace {

class EarlyKeysTest : public ::testing::Test {
protected:
    EarlyKeysTest() {
        auto* layout = new QVBoxLayout(&popup);
        layout->addWidget(field);
        field->setFocus();
    }
    // A key typed while `to` has the keyboard, through the application as X delivers it.
    static void type(QWidget& to, QChar c) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.toLatin1() - 'a'), Qt::NoModifier, c);
        QApplication::sendEvent(&to, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c.toLatin1() - 'a'), Qt::NoModifier, c);
        QApplication::sendEvent(&to, &release);
    }
    // A key as X names it, by its keysym: a dead key types no text of its own.
    static void press(QWidget& to, int key, uint32_t keysym, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, 0, keysym, 0, text);
        QApplication::sendEvent(&to, &event);
    }

    FakeWindowSystem windows;
    ManualClock clock{0};
    ManualScheduler scheduler{clock};
    QWidget popup;
    QLineEdit* field = new QLineEdit;
    QWidget elsewhere;  // what the keys reach while the keyboard is held for the popup
    FakeKeyComposer composer;
    EarlyKeys keys{windows, composer, scheduler};
};

TEST_F(EarlyKeysTest, KeysKeptGoToTheFieldBeforeTheFirstKeyThatReachesIt) {
    keys.start(popup);
    ASSERT_NE(windows.keyboardGrab, nullptr);
    type(elsewhere, 'a');
    type(elsewhere, 'b');
    EXPECT_EQ(field->text(), "");
    scheduler.advance(EarlyKeys::kTick * (EarlyKeys::kLimitTicks - 1));
    windows.keyboardFocus = &popup;
    type(*field, 'c');
    EXPECT_EQ(field->text(), "abc");
    EXPECT_FALSE(keys.keeping());
    EXPECT_EQ(windows.keyboardGrab, nullptr) << "the keyboard is let go";
}

// The popup's window counts as having the keyboard before the display has
// given it (the window manager's own window still has it): the keyboard is
// held meanwhile, and what is typed goes on to the field at once, in order.
TEST_F(EarlyKeysTest, TheKeyboardIsHeldUntilTheDisplayGivesItToThePopup) {
    keys.start(popup);
    type(elsewhere, 'a');
    windows.keyboardFocus = &elsewhere;
    type(*field, 'b');
    EXPECT_EQ(field->text(), "ab");
    ASSERT_NE(windows.keyboardGrab, nullptr) << "let go while the display sends keys elsewhere";
    type(elsewhere, 'c');
    type(elsewhere, 'd');
    EXPECT_EQ(field->text(), "abcd");
    windows.keyboardFocus = &popup;
    scheduler.advance(EarlyKeys::kTick);
    EXPECT_EQ(windows.keyboardGrab, nullptr);
    EXPECT_FALSE(keys.keeping());
}

TEST_F(EarlyKeysTest, PastTheLimitNoneOfTheKeptKeysReachTheField) {
    keys.start(popup);
    type(elsewhere, 'a');
    scheduler.advance(EarlyKeys::kTick * EarlyKeys::kLimitTicks + 0.01);
    EXPECT_FALSE(keys.keeping());
    EXPECT_EQ(windows.keyboardGrab, nullptr);
    type(*field, 'b');
    EXPECT_EQ(field->text(), "b");
}

// A French keyboard types "ê" as "^" (a dead key) then "e". Kept while no
// field had the keyboard, the dead key met no input method: the field gets
// the letter it composes, not a bare "e".
TEST_F(EarlyKeysTest, DeadKeysKeptComposeWithTheKeyAfterThem) {
    keys.start(popup);
    press(elsewhere, Qt::Key_Dead_Circumflex, XKB_KEY_dead_circumflex, {});
    press(elsewhere, Qt::Key_E, XKB_KEY_e, QStringLiteral("e"));
    press(elsewhere, Qt::Key_T, XKB_KEY_t, QStringLiteral("t"));
    windows.keyboardFocus = &popup;
    type(*field, 'e');
    EXPECT_EQ(field->text(), QStringLiteral("ête"));
}

}  // namespace
}  // namespace quillaro::app
