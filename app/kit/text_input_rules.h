// The rules the text inputs share, apart from any widget: which arrow keys
// their owners hear, when Return submits, when a press is a drag, how a
// one-line field flattens pasted lines and how tall a growing field asks to be.
#pragma once

#include <QString>
#include <optional>

class QKeyEvent;
class QTextDocument;

namespace quillaro::app {

// The arrow keys reported to an input's owner; the owner answers whether it took the key.
enum class FieldMove { up, down, left, right };

// The arrow key of a key press without modifiers (a selecting or word-wise
// move is the input's own), if it is one.
std::optional<FieldMove> fieldMoveOf(const QKeyEvent& event);

// Return or Enter: a new line when Shift or Alt is held, else a submit.
enum class ReturnKey { submit, newLine };
std::optional<ReturnKey> returnKeyOf(const QKeyEvent& event);

// Return submits unless the text is empty or only white space and line
// breaks, or whenever the owner lets empty texts through.
bool submitsOnReturn(const QString& text, bool submitsEmpty);

// Every run of line breaks (LF, VT, FF, CR, NEL, LS, PS; CR LF counts as one)
// becomes one space; breaks at either end go without a space.
QString flattenLineBreaks(const QString& text);

// A press whose pointer moves more than 4 px before the release drags the window; at 4 px it is a click.
bool isWindowDrag(double dx, double dy);

// The height a growing input asks for: its text's height, at least one line
// and at most maxLines lines, each measure rounded up to a whole pixel.
double wrappingFieldHeight(double lineHeight, double usedHeight, int maxLines);
// A new height is reported only when it differs by more than half a pixel.
bool heightChangeMatters(double reported, double measured);

// Whether the caret at `position` stands on the first (up) or last (down)
// laid-out line of the document; wrapped lines count as lines. An empty
// document's caret is on both.
bool caretIsOnEdgeLine(const QTextDocument& document, int position, bool up);

}  // namespace quillaro::app
