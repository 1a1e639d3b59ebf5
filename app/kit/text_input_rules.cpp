/*
 * Answers questions about keys, text and sizes from the arguments alone, keeping no state between
 * calls. The key functions return no value for a key that is not theirs, so a caller can tell it
 * from one to act on.
 */
#include "app/kit/text_input_rules.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace quillaro::app {

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

}  // namespace

std::optional<FieldMove> fieldMoveOf(const QKeyEvent& event) {
    // Qt also sets the keypad modifier for plain arrow keys on macOS, so it must not count as a
    // held key.
    if (event.modifiers() & ~Qt::KeypadModifier) return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
        return FieldMove::up;
    case Qt::Key_Down:
        return FieldMove::down;
    case Qt::Key_Left:
        return FieldMove::left;
    case Qt::Key_Right:
        return FieldMove::right;
    default:
        return std::nullopt;
    }
}

std::optional<ReturnKey> returnKeyOf(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return std::nullopt;
    // Other modifiers change nothing: Return with Control still submits.
    if (event.modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) return ReturnKey::newLine;
    return ReturnKey::submit;
}

bool submitsOnReturn(const QString& text, bool submitsEmpty) {
    // QChar::isSpace covers white space and every line break, NEL included.
    return submitsEmpty || !text.trimmed().isEmpty();
}

QString flattenLineBreaks(const QString& text) {
    QStringList pieces;
    QString piece;
    for (QChar c : text) {
        if (!isLineBreak(c)) {
            piece += c;
            continue;
        }
        // Leaving out empty pieces is what folds a run: a, CR, LF, LF, b gives two pieces and one
        // space. Spaces within a piece stay as they are.
        if (!piece.isEmpty()) pieces << piece;
        piece.clear();
    }
    if (!piece.isEmpty()) pieces << piece;
    return pieces.join(QLatin1Char(' '));
}

bool isWindowDrag(double dx, double dy) { return std::hypot(dx, dy) > 4; }

double wrappingFieldHeight(double lineHeight, double usedHeight, int maxLines) {
    const double line = std::ceil(lineHeight);
    const double used = std::ceil(usedHeight);
    // With a line height of 17.2 and 5 lines at most, a line counts as 18: an empty text asks for
    // 18, and one 100 high is held to 90.
    return std::min(line * maxLines, std::max(used, line));
}

bool heightChangeMatters(double reported, double measured) { return std::abs(reported - measured) > 0.5; }

bool caretIsOnEdgeLine(const QTextDocument& document, int position, bool up) {
    if (document.isEmpty()) return true;
    (void)document.size();  // lays the document out if it is not yet
    const QTextBlock block = document.findBlock(position);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0) return true;
    // A block's layout counts positions from the block's own start, not the document's.
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    if (!line.isValid()) return true;
    if (up) return block == document.firstBlock() && line.lineNumber() == 0;
    // Both tests are needed: a paragraph wrapped over three lines has its last line at number 2,
    // but that is the document's edge only in the last block.
    return block == document.lastBlock() && line.lineNumber() == layout->lineCount() - 1;
}

}  // namespace quillaro::app
