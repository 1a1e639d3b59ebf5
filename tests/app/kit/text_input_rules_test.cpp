/*
 * Pins down the plain functions behind the text inputs, which need no widget: flattening pasted
 * text, deciding what Return and the arrows mean, telling a click from a drag, and working out
 * heights and edge lines. Most cases sit right beside a limit, so a small change in a rule shows
 * up here.
 */
#include "app/kit/text_input_rules.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quillaro::app {

namespace {

TEST(TextInputRules, PastedLineBreaksBecomeSingleSpaces) {
    // A run of breaks gives one space, and breaks at either end give none; "\r\n" is simply a run
    // of two. In the literals, a hex escape swallows every hex digit after it, so "\x0b" must not
    // be followed directly by a digit or a letter from a to f.
    const std::pair<QString, QString> cases[] = {
        {"a\n\nb\n", "a b"},
        {QString::fromUtf8("\r\nx\u2028y\u0085z\u2029\r"), "x y z"},
        {"one\x0btwo\x0cthree", "one two three"},
        {"plain", "plain"},
        {"\n\n", ""},
        {"", ""},
    };
    for (const auto& [pasted, flat] : cases) EXPECT_EQ(flattenLineBreaks(pasted), flat) << pasted.toStdString();
}

TEST(TextInputRules, ReturnSubmitsOnlyRealTextUnlessEmptyIsAllowed) {
    EXPECT_FALSE(submitsOnReturn("", false));
    // The no-break space and the Unicode line separator count as blank too.
    EXPECT_FALSE(submitsOnReturn(QString::fromUtf8("  \n\t\u00a0\u2028 "), false));
    EXPECT_TRUE(submitsOnReturn(" ok ", false));
    EXPECT_TRUE(submitsOnReturn("", true));
}

TEST(TextInputRules, KeysOfferedToTheOwner) {
    auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return QKeyEvent(QEvent::KeyPress, key, modifiers);
    };
    EXPECT_EQ(fieldMoveOf(press(Qt::Key_Up)), FieldMove::up);
    EXPECT_EQ(fieldMoveOf(press(Qt::Key_Right, Qt::KeypadModifier)), FieldMove::right);
    EXPECT_EQ(fieldMoveOf(press(Qt::Key_Left, Qt::ShiftModifier)), std::nullopt) << "selecting is the input's own";
    EXPECT_EQ(fieldMoveOf(press(Qt::Key_A)), std::nullopt);

    EXPECT_EQ(returnKeyOf(press(Qt::Key_Return)), ReturnKey::submit);
    EXPECT_EQ(returnKeyOf(press(Qt::Key_Enter, Qt::KeypadModifier)), ReturnKey::submit);
    EXPECT_EQ(returnKeyOf(press(Qt::Key_Return, Qt::ShiftModifier)), ReturnKey::newLine);
    EXPECT_EQ(returnKeyOf(press(Qt::Key_Return, Qt::AltModifier)), ReturnKey::newLine);
    EXPECT_EQ(returnKeyOf(press(Qt::Key_Space)), std::nullopt);
}

TEST(TextInputRules, MoreThanFourPixelsIsADrag) {
    EXPECT_FALSE(isWindowDrag(4, 0));
    EXPECT_FALSE(isWindowDrag(0, -4));
    // The straight-line distance is what counts. (2.8, 2.8) is about 3.96 px, though its sides add
    // up to 5.6; (-3, 3) is about 4.24 px, though neither side exceeds 4.
    EXPECT_FALSE(isWindowDrag(2.8, 2.8));
    EXPECT_TRUE(isWindowDrag(4.5, 0));
    EXPECT_TRUE(isWindowDrag(-3, 3));
}

TEST(TextInputRules, HeightIsOneToMaxLinesOfWholePixels) {
    // The arguments are line height, text height and the maximum number of lines.
    EXPECT_EQ(wrappingFieldHeight(15.3, 15.1, 4), 16);   // one line, rounded up
    EXPECT_EQ(wrappingFieldHeight(15.3, 0, 4), 16);      // never below one line
    EXPECT_EQ(wrappingFieldHeight(15.3, 47.2, 4), 48);   // three lines
    EXPECT_EQ(wrappingFieldHeight(16, 120, 4), 64);      // at most four
    // A difference of exactly half a pixel is ignored; more than that counts in either direction.
    EXPECT_FALSE(heightChangeMatters(16, 16.5));
    EXPECT_TRUE(heightChangeMatters(16, 16.6));
    EXPECT_TRUE(heightChangeMatters(16, 15.4));
}

TEST(TextInputRules, EdgeLinesCountWrappedLines) {
    QTextDocument empty;
    // The only line of an empty document is both its first and its last.
    EXPECT_TRUE(caretIsOnEdgeLine(empty, 0, true));
    EXPECT_TRUE(caretIsOnEdgeLine(empty, 0, false));

    // One paragraph that wraps over several lines, then a short one.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setPlainText("alpha beta gamma delta epsilon zeta eta theta\nend");
    document.setTextWidth(90);
    const int firstLineEnd = 2;
    const int secondVisualLine = QString("alpha beta gamma delta epsilon").size();
    document.size();  // lays it out
    ASSERT_GT(document.firstBlock().layout()->lineCount(), 2);
    EXPECT_TRUE(caretIsOnEdgeLine(document, firstLineEnd, true));
    EXPECT_FALSE(caretIsOnEdgeLine(document, secondVisualLine, true));
    EXPECT_FALSE(caretIsOnEdgeLine(document, secondVisualLine, false));
    // characterCount() includes the final paragraph separator, so one less is the caret position
    // after the last character.
    EXPECT_TRUE(caretIsOnEdgeLine(document, document.characterCount() - 1, false));
    EXPECT_FALSE(caretIsOnEdgeLine(document, document.characterCount() - 1, true));

    // Characters of two UTF-16 units before the last line change nothing.
    QTextDocument emoji;
    emoji.setPlainText(QString::fromUtf8("😀😀😀\nabc"));
    emoji.setTextWidth(400);
    EXPECT_TRUE(caretIsOnEdgeLine(emoji, emoji.characterCount() - 1, false));
    // Three emoji take six units, so position 6 is the end of the first paragraph, while the end
    // of the text is at 10.
    EXPECT_FALSE(caretIsOnEdgeLine(emoji, 6, false));
}

}  // namespace

}  // namespace quillaro::app
