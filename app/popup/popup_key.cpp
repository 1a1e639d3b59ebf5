/*
 * Reduces a key press to the characters and Ctrl digits the key map compares; commandDigit() reads
 * its number from chars().
 */
#include "app/popup/popup_key.h"

namespace quillaro::app {

QString PopupKey::chars() const {
    if (digit) return QString::number(*digit);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QChar(u'a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QChar(u'0' + (key - Qt::Key_0));
    if (key == Qt::Key_Period) return QStringLiteral(".");
    return text;
}

std::optional<int> PopupKey::commandDigit() const {
    // Shift is masked out, so Ctrl+Shift+1 gives 1, while Ctrl+Alt+1 or a keypad digit gives none.
    if ((modifiers & ~Qt::ShiftModifier) != Qt::ControlModifier || capsLock) return std::nullopt;
    bool isNumber = false;
    const int n = chars().toInt(&isNumber);
    return isNumber ? std::optional<int>(n) : std::nullopt;
}

}  // namespace quillaro::app
