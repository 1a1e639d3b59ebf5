/*
 * A line edit with its own rules for keys, pointer and focus. When the field is a drag handle and
 * not being edited, a left press is held in press_ until moves or the release settle it; other
 * presses activate the panel and go on to the line edit. User edits pass through userEdited and
 * are reported, while setBoundText changes the text without reporting. With autofocus, an event
 * filter on the current window calls focusNow on activation.
 */
#include "app/kit/reply_field.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/kit/panel_activation.h"
#include "app/kit/shown_window.h"
#include "app/look/fonts.h"

namespace quillaro::app {

ReplyField::ReplyField(const Setup& setup, QWidget* parent) : QLineEdit(parent), autofocus_(setup.autofocus) {
    setFrame(false);
    setFont(setup.mono ? monoFont(11.5) : uiFont(setup.fontSize));
    QPalette colors = palette();
    // The transparent base lets whatever lies behind the field show through.
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    connect(this, &QLineEdit::textEdited, this, &ReplyField::userEdited);
}

void ReplyField::setBoundText(const QString& text) {
    if (this->text() != text) setText(text);
}

void ReplyField::setPlaceholder(const QString& placeholder) {
    setPlaceholderText(placeholder);  // redraws only when it changed
    setAccessibleName(placeholder);
}

void ReplyField::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

void ReplyField::setPlaceholderColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::PlaceholderText, color);
    setPalette(colors);
}

void ReplyField::setDragsWindow(bool dragsWindow, std::function<void()> onDragStart) {
    dragsWindow_ = dragsWindow;
    onDragStart_ = std::move(onDragStart);
}

void ReplyField::userEdited(const QString& text) {
    const QString flat = flattenLineBreaks(text);
    if (flat != text) {
        // setText does not emit textEdited, so this cannot call userEdited again, and the owner
        // gets one report with the flattened text.
        setText(flat);
        end(false);
    }
    emit boundTextChanged(flat);
}

void ReplyField::keyPressEvent(QKeyEvent* event) {
    // Return is accepted even when an empty text is not submitted, so it does not travel on to the
    // parent widget.
    if (returnKeyOf(*event)) {
        if (submitsOnReturn(text(), submitsEmpty_)) emit submitted();
        event->accept();
        return;
    }
    // When the owner's handler is absent or returns false, the key falls through to the line edit
    // and moves the caret as usual.
    if (auto move = fieldMoveOf(*event); move && onMove_ && onMove_(*move)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ReplyField::mousePressEvent(QMouseEvent* event) {
    // In a field already being edited, a press must place the caret or select text, so it does not
    // start a drag.
    const bool editing = window()->isActiveWindow() && hasFocus();
    if (event->button() == Qt::LeftButton && dragsWindow_ && !editing) {
        press_.press(screenPointer(*this, *event));
        event->accept();
        return;
    }
    activatePanel(this);
    emit activated();
    QLineEdit::mousePressEvent(event);
}

void ReplyField::mouseMoveEvent(QMouseEvent* event) {
    if (press_.active()) {
        // The line edit gets none of these moves, so dragging the panel selects no text.
        press_.move(shownWindow(*this), screenPointer(*this, *event), onDragStart_);
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

// Qt turns a press soon after one in another window into a double click;
// until the input has the keyboard that is its first click.
void ReplyField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (hasFocus()) QLineEdit::mouseDoubleClickEvent(event);
    else mousePressEvent(event);
}

void ReplyField::mouseReleaseEvent(QMouseEvent* event) {
    // No held press means the line edit received the press and needs the matching release.
    if (!press_.active()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!press_.release()) return;
    // A click only focuses, with the caret at the end.
    activatePanel(this);
    // The line edit never saw this press, so focus and caret are set here by hand.
    setFocus(Qt::MouseFocusReason);
    end(false);
    emit activated();
}

bool ReplyField::event(QEvent* event) {
    // Moving to another window (or into one) re-points the autofocus watch.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
    return QLineEdit::event(event);
}

void ReplyField::watchWindow() {
    // Show can arrive many times for one window; a window already watched needs no second filter
    // and no new focus.
    if (!autofocus_ || watchedWindow_ == window()) return;
    // The guarded pointer turns null if the old window was destroyed, and the removal is then
    // skipped.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
    // A window that is already active sends no activation event for the filter to catch.
    if (watchedWindow_->isActiveWindow()) focusNow();
}

bool ReplyField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::WindowActivate) focusNow();
    return QLineEdit::eventFilter(watched, event);
}

// focusWidget() also names the focused child of an inactive window, so a panel that is left and
// activated again keeps the field's selection.
void ReplyField::focusNow() {
    // Already the window's focus: the caret and selection stay where they are.
    if (window()->focusWidget() == this) return;
    setFocus(Qt::OtherFocusReason);
    end(false);
}

}  // namespace quillaro::app
