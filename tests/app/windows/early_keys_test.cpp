// The keys typed while the popup opens: kept in order and handed to its field
// before a later key, or, when the popup does not get the keyboard in time,
// none of them.
#include "app/windows/early_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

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

    FakeWindowSystem windows;
    ManualClock clock{0};
    ManualScheduler scheduler{clock};
    QWidget popup;
    QLineEdit* field = new QLineEdit;
    QWidget elsewhere;  // what the keys reach while the keyboard is held for the popup
    EarlyKeys keys{windows, scheduler};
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

}  // namespace
}  // namespace quillaro::app
