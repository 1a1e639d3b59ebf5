// The growing, wrapping text entry: the popup's reply field and the composer
// under a chat. It starts one line high, asks its owner for more height as
// its text grows up to maxLines lines and scrolls beyond. Like the one-line
// field it lives in panels that do not take the keyboard when shown, so a
// click into it activates its panel and its owner can ask it to take the
// keyboard at any time. Return submits; Shift+Return and Alt+Return start a
// new line; Up on the first line, Down on the last (wrapped lines count) and
// Left and Right are offered to the owner. It draws its own caret and
// placeholder, never accepts drops, takes pasted text as plain text, and can
// serve as a handle that moves its panel. Given a paste, its paste keys and a
// middle click (X11's paste of the selection, at the click's spot) go there,
// and the field never reads the clipboard itself: Qt's read waits on the
// clipboard's owner with the event loop held.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTextEdit>
#include <functional>

#include "app/kit/click_or_drag.h"
#include "app/kit/text_input_rules.h"
#include "app/platform/clipboard.h"
#include "core/base/clock.h"

namespace quillaro::app {

class CaretView;

class WrappingField : public QTextEdit {
    Q_OBJECT
public:
    struct Setup {
        bool autofocus = false;  // take the keyboard whenever the window becomes active
        const quillaro::Clock* caretClock = nullptr;  // the caret's blink; tests set it
    };

    explicit WrappingField(const Setup& setup, QWidget* parent = nullptr);

    // The owner's text: written only when it differs, with the caret put at its end.
    void setBoundText(const QString& text);
    // A new opening of its window: the caret at the end, nothing selected.
    void startAfresh();
    void setPlaceholder(const QString& placeholder);
    // Where the line is too narrow for the placeholder, it is drawn smaller,
    // down to this size, then on more lines up to maxLines before it is
    // cut; 0 (the start) cuts it at once.
    void setPlaceholderMinimumSize(double pixels);
    // Whether a placeholder too wide at that size takes more lines (the
    // start) or is cut on one.
    void setPlaceholderWraps(bool wraps);
    // The placeholder as drawn, its lines joined by line breaks: ending in
    // "…" where the field is too narrow for it.
    QString shownPlaceholder() const;
    QFont placeholderFont() const;
    void setFontSize(double pixels);
    void setMaxLines(int maxLines);
    // The colour of the text and of the caret.
    void setTextColor(const QColor& color);
    void setPlaceholderColor(const QColor& color);
    void setSubmitsEmpty(bool submitsEmpty) { submitsEmpty_ = submitsEmpty; }
    void setOnMove(std::function<bool(FieldMove)> onMove) { onMove_ = std::move(onMove); }
    // Reads the clipboard (or the selection) for the field, which the owner
    // then inserts into, or keeps beside it.
    void setPaste(std::function<void(Clipboard::Selection)> paste) { paste_ = std::move(paste); }
    void setDragsWindow(bool dragsWindow, std::function<void()> onDragStart = {});
    // A request counter: each change to a value of 1 or more makes the input take the keyboard.
    void setFocusRequest(int request);
    // The height the owner lays the input out with, as last reported or set.
    void setContentHeight(double height) { contentHeight_ = height; }
    double contentHeight() const { return contentHeight_; }

    // The height the text needs now (see wrappingFieldHeight); reports it
    // when it differs from contentHeight() by more than half a pixel.
    void measure();
    // Places, shows or hides the caret.
    void updateCaret();

    const CaretView* caret() const { return caret_; }

signals:
    void boundTextChanged(const QString& text);
    void contentHeightChanged(double height);
    void focusChanged(bool focused);
    // The user clicked into the input, or it took the keyboard on request.
    void activated();
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A paste inserts the clipboard's plain text, as typed.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The placeholder's lines in `font`: one, cut where it does not fit, or
    // where it may be made smaller and the field has lines to spare, up to
    // maxLines, the last cut.
    QStringList placeholderLines(const QFont& font) const;
    // Empty and not composing: the placeholder is drawn.
    bool placeholderShown() const;
    // What a placeholder on more than one line needs; 0 otherwise.
    double placeholderHeight() const;
    void userEdited();
    void watchWindow();
    void focusNow();
    void activateAndFocus();
    void confirmTyping(int afterMs, int retries);
    void caretToEnd();
    double lineHeight() const;

    bool autofocus_;
    QString placeholder_;
    double fontSize_ = 0;  // as last set; 0 while the widget's own font is used
    double placeholderMinimumSize_ = 0;
    bool placeholderWraps_ = true;
    QColor placeholderColor_ = QColor(255, 255, 255, 82);
    int maxLines_ = 1;
    bool submitsEmpty_ = false;
    std::function<bool(FieldMove)> onMove_;
    std::function<void(Clipboard::Selection)> paste_;
    bool dragsWindow_ = false;
    std::function<void()> onDragStart_;
    int lastFocusRequest_ = 0;
    double contentHeight_ = 0;
    double lastWidth_ = 0;
    bool settingText_ = false;  // the owner's text is being written, not the user's
    ClickOrDrag press_;
    QPointer<QWidget> watchedWindow_;
    CaretView* caret_;
    QRect lastCaretFrame_;
};

}  // namespace quillaro::app
