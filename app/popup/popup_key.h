// One key-down as the popup's key map sees it: the key and its modifiers,
// with Caps Lock apart because it defeats a Ctrl shortcut (Ctrl plays the
// part of the Command key here). The view translates its key events.
#pragma once

#include <QString>
#include <Qt>

#include <optional>

namespace quillaro::app {

struct PopupKey {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool capsLock = false;
    // What the key types without modifiers, for keys other than letters,
    // digits and "."; empty when it types nothing.
    QString text;
    // The digit the key carries on any level of the layout (the top row of a
    // French layout types "&" unshifted and "1" shifted); absent when unread.
    std::optional<int> digit;

    // The key's characters ignoring modifiers: its digit when it carries one,
    // letters in lower case.
    QString chars() const;
    bool noModifiers() const { return modifiers == Qt::NoModifier && !capsLock; }
    // Ctrl alone: Shift, Alt, Meta, Caps Lock or the keypad flag defeat it.
    bool exactCommand() const { return modifiers == Qt::ControlModifier && !capsLock; }
    // The digit typed with Ctrl, Shift or not: a layout may need Shift to type it.
    std::optional<int> commandDigit() const;
    bool isReturn() const { return key == Qt::Key_Return || key == Qt::Key_Enter; }
    // Ctrl+V, or Shift+Insert as X11 programs take it too.
    bool isPaste() const {
        return (exactCommand() && chars() == QLatin1String("v")) ||
               (key == Qt::Key_Insert && modifiers == Qt::ShiftModifier);
    }
};

}  // namespace quillaro::app
