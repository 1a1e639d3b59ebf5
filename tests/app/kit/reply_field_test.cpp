/*
 * Feeds simulated keys, mouse events, pastes and window activation to a ReplyField and checks what
 * its owner would notice: text, caret, focus, signals and callbacks. Setters such as
 * setBoundText() push the owner's state in, while signals and the move and drag callbacks carry
 * changes out. FieldWindow supplies the window for the tests that need one. Tests that depend on
 * the keyboard must call showActive() before they send keys, because focus only takes effect in an
 * active window.
 */
#include "app/kit/reply_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

#include "app/kit/mouse_events.h"

namespace quillaro::app {

namespace {

// A plain window holding one field, shown and active.
struct FieldWindow {
    // The window is declared before the field, so it already exists when it is passed as the
    // parent here. It also owns the field, which is why nothing deletes it.
    explicit FieldWindow(ReplyField::Setup setup = {}) : field(new ReplyField(setup, &window)) {
        window.resize(240, 60);
        field->setGeometry(10, 10, 200, 24);
    }
    // Kept apart from the constructor so a test can prepare the field before activation, as the
    // autofocus test does. ASSERT_TRUE needs a function returning void, and on failure it leaves
    // only this helper, not the calling test.
    void showActive() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    ReplyField* field;
};

TEST(ReplyField, PastedLinesBecomeOneLineWithTheCaretAtTheEnd) {
    FieldWindow w;
    w.showActive();
    w.field->setFocus();
    QSignalSpy bound(w.field, &ReplyField::boundTextChanged);
    // The two breaks between the letters become one space and the last one disappears, leaving
    // three characters with the caret at 3. The paste must be reported once, already flattened.
    QGuiApplication::clipboard()->setText("a\n\nb\n");
    w.field->paste();
    EXPECT_EQ(w.field->text(), "a b");
    EXPECT_EQ(w.field->cursorPosition(), 3);
    ASSERT_EQ(bound.count(), 1);
    EXPECT_EQ(bound.at(0).at(0).toString(), "a b");
}

TEST(ReplyField, ReturnSubmitsUnlessTheTextIsBlank) {
    FieldWindow w;
    w.showActive();
    w.field->setFocus();
    QSignalSpy submitted(w.field, &ReplyField::submitted);

    QTest::keyClicks(w.field, "   ");
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0);
    EXPECT_EQ(w.field->text(), "   ");

    // The three blanks are still in the field, so the flag alone decides whether this Return
    // submits.
    w.field->setSubmitsEmpty(true);
    QTest::keyClick(w.field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);

    w.field->setSubmitsEmpty(false);
    QTest::keyClicks(w.field, "go");
    // The keypad's Enter counts as Return even though it carries a modifier. Submitting leaves the
    // text in place, leading blanks included; clearing it is up to the owner.
    QTest::keyClick(w.field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submitted.count(), 2);
    EXPECT_EQ(w.field->text(), "   go");
}

TEST(ReplyField, ArrowsGoToTheOwnerFirst) {
    FieldWindow w;
    w.showActive();
    w.field->setFocus();
    w.field->setBoundText("abc");
    w.field->setCursorPosition(3);

    QTest::keyClick(w.field, Qt::Key_Left);  // no owner: the caret moves
    EXPECT_EQ(w.field->cursorPosition(), 2);

    std::vector<FieldMove> heard;
    // Captured by reference, so changing it later alters the callback's answer without installing
    // a new callback. The caret goes from 3 to 2 to 1, then stays at 1 once the answer is true.
    bool take = false;
    w.field->setOnMove([&](FieldMove move) {
        heard.push_back(move);
        return take;
    });
    QTest::keyClick(w.field, Qt::Key_Left);  // heard but not taken: still moves
    EXPECT_EQ(w.field->cursorPosition(), 1);
    take = true;
    QTest::keyClick(w.field, Qt::Key_Right);
    QTest::keyClick(w.field, Qt::Key_Down);
    EXPECT_EQ(w.field->cursorPosition(), 1);
    EXPECT_EQ(heard, (std::vector<FieldMove>{FieldMove::left, FieldMove::right, FieldMove::down}));
}

TEST(ReplyField, APressTellsAClickFromADragOfMoreThanFourPixels) {
    FieldWindow w;
    w.window.move(100, 100);
    w.field->setBoundText("hello");
    int dragStarts = 0;
    QPoint windowAtDragStart;
    w.field->setDragsWindow(true, [&] {
        ++dragStarts;
        windowAtDragStart = w.window.pos();
    });
    w.window.show();
    QSignalSpy activated(w.field, &ReplyField::activated);
    const QPoint origin = w.window.pos();
    // Must be read before any drag. sendMouse() uses it to work out how far the window has moved
    // since, and so keeps the pointer's global position right.
    const QPointF at = w.field->mapToGlobal(QPointF());

    // Released 4 px away: a click, which focuses with the caret at the end.
    sendMouse(w.field, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, at);
    sendMouse(w.field, QEvent::MouseMove, {14, 5}, Qt::LeftButton, at);
    sendMouse(w.field, QEvent::MouseButtonRelease, {14, 5}, Qt::NoButton, at);
    EXPECT_EQ(dragStarts, 0);
    EXPECT_EQ(w.window.pos(), origin);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(w.window.focusWidget(), w.field);
    EXPECT_EQ(w.field->cursorPosition(), 5);

    // 5 px (positions are whole pixels): a drag; the window follows the pointer from the press on.
    w.field->clearFocus();
    sendMouse(w.field, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, at);
    sendMouse(w.field, QEvent::MouseMove, {15, 5}, Qt::LeftButton, at);
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(windowAtDragStart, origin) << "told before the window moves";
    // From the press at (10, 5) to (30, 25) is (20, 20), and the window moves by all of it: the 5
    // px spent on recognising the drag are not lost.
    sendMouse(w.field, QEvent::MouseMove, {30, 25}, Qt::LeftButton, at);
    sendMouse(w.field, QEvent::MouseButtonRelease, {30, 25}, Qt::NoButton, at);
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(w.window.pos(), origin + QPoint(20, 20));
    EXPECT_EQ(activated.count(), 1) << "a drag does not focus";
    EXPECT_NE(w.window.focusWidget(), w.field);
}

TEST(ReplyField, MonoIsElevenAndAHalfPixelsWhateverTheSize) {
    ReplyField mono({.mono = true, .fontSize = 20});
    EXPECT_TRUE(QFontInfo(mono.font()).fixedPitch());
    // Points times dpi over 72 gives pixels, so the check holds on any screen. At 96 dpi, for
    // example, 11.5 px is 8.625 points.
    EXPECT_NEAR(mono.font().pointSizeF() * mono.logicalDpiY() / 72.0, 11.5, 1e-6);
    ReplyField plain({.fontSize = 20});
    EXPECT_NEAR(plain.font().pointSizeF() * plain.logicalDpiY() / 72.0, 20, 1e-6);
}

TEST(ReplyField, AutofocusTakesTheKeyboardWhenTheWindowBecomesActive) {
    FieldWindow w({.autofocus = true});
    w.field->setBoundText("hello");
    w.showActive();
    EXPECT_TRUE(w.field->hasFocus());
    EXPECT_EQ(w.field->cursorPosition(), 5);

    // Back in an active window where it already is the focus, the caret stays.
    w.field->setCursorPosition(2);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    EXPECT_TRUE(w.field->hasFocus());
    EXPECT_EQ(w.field->cursorPosition(), 2);
}

TEST(ReplyField, TheOwnersTextIsWrittenOnlyWhenItDiffers) {
    FieldWindow w;
    w.field->setBoundText("hello");
    // The selection serves as a witness: replacing the text would drop it, so finding "el" still
    // selected shows that the equal text was not written again.
    w.field->setSelection(1, 2);
    w.field->setBoundText("hello");
    EXPECT_EQ(w.field->selectionStart(), 1);
    EXPECT_EQ(w.field->selectedText(), "el");
    w.field->setBoundText("bye");
    EXPECT_EQ(w.field->text(), "bye");

    w.field->setPlaceholder("Search");
    EXPECT_EQ(w.field->placeholderText(), "Search");
    EXPECT_EQ(w.field->accessibleName(), "Search");
}

}  // namespace

}  // namespace quillaro::app
