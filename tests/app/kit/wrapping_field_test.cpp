/*
 * Exercises the wrapping input inside a live window: keys, reported height, caret, focus, dragging
 * and the clipboard. The fixture hands each of its tests a focused field of known width and font
 * size, with a manual clock that drives the caret's blink. Tests act as the owner through setters
 * and callbacks, then compare the signals with the field's state. Order matters in places: signal
 * counts are taken as baselines before the next change, and queued events are processed before
 * focus or caret visibility is read.
 */
#include "app/kit/wrapping_field.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "app/kit/caret_view.h"
#include "app/kit/mouse_events.h"

namespace quillaro::app {

namespace {

using quillaro::ManualClock;

// A shown, active window holding one input 160 px wide, four lines at most.
class WrappingFieldTest : public ::testing::Test {
protected:
    // The field belongs to the window and is freed with it. Width, font size and line limit are
    // set before any text goes in, since wrapping and height depend on them. If activation fails,
    // the assertion ends the set-up and the test body does not run.
    void SetUp() override {
        window.resize(220, 120);
        field = new WrappingField({.caretClock = &clock}, &window);
        field->setGeometry(10, 10, 160, 80);
        field->setFontSize(13);
        field->setMaxLines(4);
        field->setTextColor(QColor(242, 240, 230));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCoreApplication::processEvents();
    }
    // Rounded up because the field's height is made of whole-pixel lines: a spacing of 15.3 gives
    // 16, and three lines give 48.
    double line() const { return std::ceil(QFontMetricsF(field->font()).lineSpacing()); }
    void type(const QString& text) { QTest::keyClicks(field, text); }
    int position() const { return field->textCursor().position(); }
    // textCursor() returns a copy, so the moved cursor has to be set back for the field to notice.
    void putCaret(int at) {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(at);
        field->setTextCursor(cursor);
    }

    // Declared before the window so that it is destroyed after it: the field keeps using this
    // clock until the window deletes it.
    ManualClock clock{50};
    QWidget window;
    WrappingField* field = nullptr;
};

TEST_F(WrappingFieldTest, ReturnSubmitsAndShiftOrAltReturnStartsALine) {
    QSignalSpy submitted(field, &WrappingField::submitted);
    type("  ");
    // Shift+Return adds the line break. The plain Return after it neither submits, as the text is
    // still blank, nor adds a second break.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0) << "only white space and line breaks";
    EXPECT_EQ(field->toPlainText(), "  \n");

    type("hi");
    QTest::keyClick(field, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(field->toPlainText(), "  \nhi\n");
    EXPECT_EQ(submitted.count(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(field->toPlainText(), "  \nhi\n") << "Return inserts nothing";

    field->setBoundText("");
    field->setSubmitsEmpty(true);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submitted.count(), 2);
}

TEST_F(WrappingFieldTest, UpAndDownReachTheOwnerOnlyOnTheFirstAndLastVisualLine) {
    std::vector<FieldMove> heard;
    field->setOnMove([&](FieldMove move) {
        heard.push_back(move);
        return false;  // heard, but the input keeps its own behaviour
    });
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(heard, (std::vector<FieldMove>{FieldMove::up, FieldMove::down})) << "an empty input offers both";

    // One paragraph wrapped over three lines.
    field->setBoundText("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    // The steps below only make sense if this font really wraps the text over three lines, so the
    // test stops here if it does not.
    ASSERT_NEAR(field->contentHeight(), 3 * line(), 0.5);
    heard.clear();
    putCaret(2);  // first visual line
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(heard.empty()) << "Down on the first of three lines is the input's own";
    const int onSecond = position();
    // "alpha beta" is ten characters, so the caret must have gone past those words. Up then brings
    // it back to exactly 2, the column it came from.
    EXPECT_GT(onSecond, 10);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_TRUE(heard.empty()) << "Up from the second visual line moves the caret";
    EXPECT_EQ(position(), 2);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(heard, std::vector<FieldMove>{FieldMove::up});

    field->setOnMove([&](FieldMove move) {
        heard.push_back(move);
        return true;
    });
    heard.clear();
    putCaret(field->toPlainText().size());
    QTest::keyClick(field, Qt::Key_Down);
    // Left is offered although the caret is not at the start of the text: the edge-line condition
    // applies to Up and Down only.
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(heard, (std::vector<FieldMove>{FieldMove::down, FieldMove::left}));
    EXPECT_EQ(position(), field->toPlainText().size()) << "taken keys do not move the caret";
}

TEST_F(WrappingFieldTest, ReportsItsHeightFromOneToMaxLinesOnlyOnRealChanges) {
    QSignalSpy heights(field, &WrappingField::contentHeightChanged);
    field->measure();
    EXPECT_EQ(field->contentHeight(), line()) << "an empty input is one line high";

    field->setBoundText("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    EXPECT_EQ(field->contentHeight(), 3 * line());
    // Forty words need far more than four lines at this width, so the limit decides the height.
    field->setBoundText(QString("word ").repeated(40));
    EXPECT_EQ(field->contentHeight(), 4 * line()) << "at most maxLines, then it scrolls";
    const int reports = heights.count();

    // The field compares its measured height with the value the owner last set. Being off by 0.4
    // is tolerated and sends nothing; 0.6 is over half a pixel and sends one more report.
    field->setContentHeight(4 * line() + 0.4);  // the owner's value, close enough
    field->measure();
    EXPECT_EQ(heights.count(), reports);
    field->setContentHeight(4 * line() + 0.6);
    field->measure();
    EXPECT_EQ(heights.count(), reports + 1);

    // Emptied by the owner after a submit: one line, the caret at the start, the placeholder back.
    field->setBoundText("");
    EXPECT_EQ(field->contentHeight(), line());
    EXPECT_EQ(position(), 0);
}

TEST_F(WrappingFieldTest, TheCaretShowsOnlyWithTheKeyboardAndNoSelection) {
    field->updateCaret();
    const CaretView* caret = field->caret();
    ASSERT_TRUE(caret->isVisible());
    EXPECT_EQ(caret->geometry(), QRect(3, 0, 2, int(line()))) << "after the line padding, one line high";

    field->setBoundText("word\n");
    // The trailing break opens a second, empty line, so the caret keeps its x of 3 and moves down
    // by one line height.
    EXPECT_EQ(caret->geometry(), QRect(3, int(line()), 2, int(line()))) << "at the start of the empty last line";

    field->selectAll();
    EXPECT_FALSE(caret->isVisible());
    clock.advance(3);
    putCaret(2);
    EXPECT_TRUE(caret->isVisible());
    EXPECT_EQ(caret->opacity(), 1) << "collapsing the selection restarts the blink";

    // Activating a second window takes the keyboard away without touching the field, which tests
    // the caret's link to window activation rather than to a call on the field.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QCoreApplication::processEvents();
    EXPECT_FALSE(caret->isVisible()) << "hidden while the window is not active";
    EXPECT_FALSE(caret->blinking());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    EXPECT_TRUE(caret->isVisible());
    EXPECT_TRUE(caret->blinking());

    field->setTextColor(QColor(255, 0, 0));
    EXPECT_EQ(caret->color(), QColor(255, 0, 0));
}

TEST_F(WrappingFieldTest, TypingKeepsTheCaretSolid) {
    const CaretView* caret = field->caret();
    type("a");
    // After the 0.55 s pause this is 0.65 s into the period, past the half-faded point at 0.627.
    clock.advance(1.2);  // well into the fade out
    EXPECT_LT(caret->opacity(), 1);
    type("b");
    EXPECT_EQ(caret->opacity(), 1);
    // Typing "b" restarted the cycle, so this is only 0.5 s into the new period, before the fade
    // starts after 0.572. Without the restart the caret would not be solid for the whole time.
    clock.advance(0.55 + 0.5);
    EXPECT_EQ(caret->opacity(), 1);
}

TEST(CaretBlink, FadesOutAndInOverOnePeriodAfterASolidPause) {
    // Times are the 0.55 s pause plus a point in the 1.1 s period: full until 0.572, half at
    // 0.627, gone from 0.682, half again at 1.045 and full at 1.1. The last case repeats the
    // half-faded point one period later, without a second pause.
    const std::pair<double, double> cases[] = {
        {0, 1},    {0.55, 1},           {0.55 + 0.572, 1},  {0.55 + 0.627, 0.5}, {0.55 + 0.682, 0},
        {0.55 + 0.9, 0}, {0.55 + 1.045, 0.5}, {0.55 + 1.1, 1}, {0.55 + 1.1 + 0.627, 0.5},
    };
    for (const auto& [at, opacity] : cases) EXPECT_NEAR(caretOpacity(at), opacity, 1e-9) << at;
}

TEST_F(WrappingFieldTest, FocusRequestsTakeTheKeyboardOnEachNewValue) {
    field->clearFocus();
    QSignalSpy activated(field, &WrappingField::activated);
    field->setBoundText("draft");
    putCaret(1);
    field->setFocusRequest(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->hasFocus());

    field->setFocusRequest(1);
    // Waits instead of checking at once, as focus may arrive through the event loop. The caret was
    // put at 1, so 5 shows that a request also moves it to the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(position(), 5);

    field->clearFocus();
    field->setFocusRequest(1);  // the same value again
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->hasFocus());
    // A new value, yet it takes no focus: being different is not enough, and negative numbers do
    // not count as requests.
    field->setFocusRequest(-3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(WrappingFieldTest, APressTellsAClickFromADrag) {
    field->clearFocus();
    field->setBoundText("hello");
    int dragStarts = 0;
    field->setDragsWindow(true, [&] { ++dragStarts; });
    QSignalSpy activated(field, &WrappingField::activated);
    const QPoint origin = window.pos();
    const QPointF at = field->viewport()->mapToGlobal(QPointF());
    // A scrolling text widget gets its mouse events on the viewport, so they are sent there, and
    // the origin above is the viewport's too.
    QWidget* target = field->viewport();

    sendMouse(target, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, at);
    // (2, 2) is about 2.8 px, still a click. The second press goes 7 px straight down, which is a
    // drag.
    sendMouse(target, QEvent::MouseMove, {12, 7}, Qt::LeftButton, at);
    sendMouse(target, QEvent::MouseButtonRelease, {12, 7}, Qt::NoButton, at);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(position(), 5);
    EXPECT_EQ(activated.count(), 1);

    field->clearFocus();
    sendMouse(target, QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton, at);
    sendMouse(target, QEvent::MouseMove, {10, 12}, Qt::LeftButton, at);
    sendMouse(target, QEvent::MouseButtonRelease, {10, 12}, Qt::NoButton, at);
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(window.pos(), origin + QPoint(0, 7));
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(WrappingFieldTest, NeverTakesDropsAndTellsTheOwnerItsText) {
    EXPECT_FALSE(field->acceptDrops());
    EXPECT_FALSE(field->viewport()->acceptDrops());
    QSignalSpy bound(field, &WrappingField::boundTextChanged);
    type("ok");
    // One report for each typed character.
    ASSERT_EQ(bound.count(), 2);
    EXPECT_EQ(bound.last().at(0).toString(), "ok");
    field->setBoundText("from the owner");
    EXPECT_EQ(bound.count(), 2) << "the owner's own text is not reported back";
}

// Ctrl+V takes the clipboard's plain text; a clipboard that offers nothing
// (nobody owns it) leaves the text as it was. Rich text comes in as its words.
TEST_F(WrappingFieldTest, PastesPlainTextAndNothingFromAClipboardThatOffersNothing) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    type("a ");
    // The clipboard takes ownership of the data, so it is not deleted here.
    clipboard->setMimeData(new QMimeData);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->toPlainText(), "a ");

    auto* rich = new QMimeData;
    rich->setHtml("<b>bold</b>");
    // The HTML and the plain text differ on purpose, so the result shows which one was used. The
    // line break survives, as this field can hold several lines.
    rich->setText("two\nlines");
    clipboard->setMimeData(rich);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->toPlainText(), "a two\nlines");
    // The clipboard is shared by the whole process, so it is emptied to keep this text out of
    // other tests.
    clipboard->clear();
}

}  // namespace

}  // namespace quillaro::app
