// One key-down as the popup's key map sees it: the key and its modifiers,
// with Caps Lock apart because it defeats a Ctrl shortcut (Ctrl plays the
// part of the Command key here). The view translates its key events.
#pragma once

#include <QString>
#include <Qt>

namespace quillaro::app {

struct PopupKey {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool capsLock = false;
    // What the key types without modifiers, for keys other than letters,
    // digits and "."; empty when it types nothing.
    QString text;

    // The key's characters ignoring modifiers; letters in lower case.
    QString chars() const;
    bool noModifiers() const { return modifiers == Qt::NoModifier && !capsLock; }
    // Ctrl alone: Shift, Alt, Meta, Caps Lock or the keypad flag defeat it.
    bool exactCommand() const { return modifiers == Qt::ControlModifier && !capsLock; }
    bool isReturn() const { return key == Qt::Key_Return || key == Qt::Key_Enter; }
};

}  // namespace quillaro::app
