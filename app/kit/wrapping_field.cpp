#include "app/kit/wrapping_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

#include "app/kit/caret_view.h"
#include "app/kit/panel_activation.h"
#include "app/kit/shown_window.h"
#include "app/kit/wrapped_lines.h"
#include "app/look/fonts.h"

namespace quillaro::app {

namespace {

// The space left and right of the text inside the input, in pixels.
constexpr double kLinePadding = 3;
constexpr double kMinimumMeasuredWidth = 20;
// The width of the caret drawn in place of the system's.
constexpr int kCaretWidth = 2;

void applyPadding(QTextDocument* document) {
    // Clearing the document (setPlainText) resets its root frame, so this
    // follows every replacement of the whole text.
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setMargin(0);
    format.setLeftMargin(kLinePadding);
    format.setRightMargin(kLinePadding);
    document->rootFrame()->setFrameFormat(format);
}

}  // namespace

WrappingField::WrappingField(const Setup& setup, QWidget* parent)
    : QTextEdit(parent), autofocus_(setup.autofocus), caret_(new CaretView(viewport(), setup.caretClock)) {
    setAcceptRichText(false);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Dropped files and text are for the views around the input.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    // The system caret is never seen, only our own.
    setCursorWidth(0);
    document()->setDocumentMargin(0);
    applyPadding(document());

    connect(this, &QTextEdit::textChanged, this, &WrappingField::userEdited);
    connect(this, &QTextEdit::cursorPositionChanged, this, &WrappingField::updateCaret);
    connect(this, &QTextEdit::selectionChanged, this, &WrappingField::updateCaret);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &WrappingField::updateCaret);
}

void WrappingField::setBoundText(const QString& text) {
    if (toPlainText() == text) return;
    settingText_ = true;
    setPlainText(text);
    applyPadding(document());
    settingText_ = false;
    caretToEnd();
    viewport()->update();
    measure();
}

void WrappingField::setPlaceholder(const QString& placeholder) {
    setAccessibleName(placeholder);
    if (placeholder == placeholder_) return;
    placeholder_ = placeholder;
    viewport()->update();
    measure();  // a longer one may take a second line
}

void WrappingField::setPlaceholderMinimumSize(double pixels) {
    if (pixels == placeholderMinimumSize_) return;
    placeholderMinimumSize_ = pixels;
    viewport()->update();
    measure();  // it may take a line less
}

void WrappingField::setPlaceholderWraps(bool wraps) {
    if (wraps == placeholderWraps_) return;
    placeholderWraps_ = wraps;
    viewport()->update();
    measure();  // one line less, or one more
}

QFont WrappingField::placeholderFont() const {
    const double room = viewport()->width() - kLinePadding;
    const double wide = QFontMetricsF(font()).horizontalAdvance(placeholder_);
    if (wide <= room || fontSize_ <= placeholderMinimumSize_ || room <= 0) return font();
    // Widths do not quite scale with the size (hinting): from the estimate down, in quarter pixels.
    double size = std::floor(fontSize_ * room / wide * 4) / 4;
    QFont shown = uiFont(std::max(placeholderMinimumSize_, size));
    while (size > placeholderMinimumSize_ && QFontMetricsF(shown).horizontalAdvance(placeholder_) > room)
        shown = uiFont(std::max(placeholderMinimumSize_, size -= 0.25));
    return shown;
}

QString WrappingField::shownPlaceholder() const { return placeholderLines(placeholderFont()).join(QLatin1Char('\n')); }

QStringList WrappingField::placeholderLines(const QFont& font) const {
    const double room = viewport()->width() - kLinePadding;
    const QFontMetricsF metrics(font);
    // Too wide even at its smallest: on as many lines as the text may take, rather than cut.
    if (placeholderWraps_ && placeholderMinimumSize_ > 0 && maxLines_ > 1 && room > 0 &&
        metrics.horizontalAdvance(placeholder_) > room)
        return wrappedLines(placeholder_, font, room, maxLines_);
    return {metrics.elidedText(placeholder_, Qt::ElideRight, room)};
}

bool WrappingField::placeholderShown() const {
    if (!document()->isEmpty() || placeholder_.isEmpty()) return false;
    // Letters an input method is still composing stand where it would.
    const QTextLayout* layout = textCursor().block().layout();
    return !layout || layout->preeditAreaText().isEmpty();
}

double WrappingField::placeholderHeight() const {
    if (!placeholderShown()) return 0;
    const QFont shown = placeholderFont();
    const qsizetype lines = placeholderLines(shown).size();
    return lines > 1 ? double(lines) * std::ceil(QFontMetricsF(shown).lineSpacing()) : 0;
}

void WrappingField::setFontSize(double pixels) {
    fontSize_ = pixels;
    const QFont font = uiFont(pixels);
    if (font == this->font()) return;
    setFont(font);
    measure();
    updateCaret();
}

void WrappingField::setMaxLines(int maxLines) {
    if (maxLines == maxLines_) return;
    maxLines_ = maxLines;
    measure();
}

void WrappingField::setTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
    caret_->setColor(color);
}

void WrappingField::setPlaceholderColor(const QColor& color) {
    if (color == placeholderColor_) return;
    placeholderColor_ = color;
    viewport()->update();
}

void WrappingField::setDragsWindow(bool dragsWindow, std::function<void()> onDragStart) {
    dragsWindow_ = dragsWindow;
    onDragStart_ = std::move(onDragStart);
}

void WrappingField::setFocusRequest(int request) {
    if (request == lastFocusRequest_) return;
    lastFocusRequest_ = request;
    if (request >= 1) activateAndFocus();
}

double WrappingField::lineHeight() const { return std::ceil(QFontMetricsF(font()).lineSpacing()); }

void WrappingField::measure() {
    if (viewport()->width() <= kMinimumMeasuredWidth) return;
    const double height =
        std::max(wrappingFieldHeight(lineHeight(), document()->size().height(), maxLines_), placeholderHeight());
    if (!heightChangeMatters(contentHeight_, height)) return;
    contentHeight_ = height;
    emit contentHeightChanged(height);
}

void WrappingField::userEdited() {
    if (settingText_) return;
    emit boundTextChanged(toPlainText());
    viewport()->update();  // the placeholder shows or goes
    measure();
    updateCaret();
}

void WrappingField::startAfresh() {
    caretToEnd();
    updateCaret();
}

void WrappingField::caretToEnd() {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
}

void WrappingField::keyPressEvent(QKeyEvent* event) {
    if (auto key = returnKeyOf(*event)) {
        if (*key == ReturnKey::newLine) {
            insertPlainText(QStringLiteral("\n"));
            // Typed keys bring the caret into view; an inserted line does not
            // by itself, and at the field's last line it would open out of view.
            ensureCursorVisible();
        } else if (submitsOnReturn(toPlainText(), submitsEmpty_)) emit submitted();
        event->accept();
        return;
    }
    if (paste_ && event->matches(QKeySequence::Paste)) {
        paste_(Clipboard::Selection::clipboard);
        event->accept();
        return;
    }
    if (auto move = fieldMoveOf(*event); move && onMove_) {
        const bool offered = (*move != FieldMove::up && *move != FieldMove::down) ||
                             caretIsOnEdgeLine(*document(), textCursor().position(), *move == FieldMove::up);
        if (offered && onMove_(*move)) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void WrappingField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && paste_) {
        // The selection goes where the click is, the keyboard with it.
        activatePanel(this);
        setFocus(Qt::MouseFocusReason);
        setTextCursor(cursorForPosition(event->position().toPoint()));
        emit activated();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && dragsWindow_ && !hasFocus()) {
        press_.press(screenPointer(*this, *event));
        event->accept();
        return;
    }
    activatePanel(this);
    emit activated();
    QTextEdit::mousePressEvent(event);
    confirmTyping(120, 2);
}

void WrappingField::mouseMoveEvent(QMouseEvent* event) {
    if (press_.active()) {
        press_.move(shownWindow(*this), screenPointer(*this, *event), onDragStart_);
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

// Qt turns a press soon after one in another window into a double click;
// until the input has the keyboard that is its first click.
void WrappingField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (hasFocus()) QTextEdit::mouseDoubleClickEvent(event);
    else mousePressEvent(event);
}

void WrappingField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && paste_) {
        paste_(Clipboard::Selection::primary);
        event->accept();
        return;
    }
    if (!press_.active()) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!press_.release()) return;
    activatePanel(this);
    setFocus(Qt::MouseFocusReason);
    caretToEnd();
    emit activated();
    confirmTyping(120, 2);
}

void WrappingField::confirmTyping(int afterMs, int retries) {
    QTimer::singleShot(afterMs, this, [this, retries] {
        QWidget* panel = window();
        if (!isKeyboardPanel(panel) || !panel->isVisible()) return;
        if (panel->isActiveWindow() && hasFocus()) return;  // typing reaches the input
        activatePanel(this);
        setFocus(Qt::OtherFocusReason);
        if (retries >= 1) confirmTyping(150, retries - 1);
    });
}

void WrappingField::activateAndFocus() {
    activatePanel(this);
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        caretToEnd();
        emit activated();
    });
}

void WrappingField::focusNow() {
    if (window()->focusWidget() == this) return;
    setFocus(Qt::OtherFocusReason);
    caretToEnd();
}

void WrappingField::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        updateCaret();
        emit focusChanged(true);
    });
}

void WrappingField::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    QTimer::singleShot(0, this, [this] {
        updateCaret();
        emit focusChanged(false);
    });
}

void WrappingField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (std::abs(width() - lastWidth_) > 0.5) {
        lastWidth_ = width();
        QTimer::singleShot(0, this, &WrappingField::measure);
    }
    updateCaret();
}

void WrappingField::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (!placeholderShown()) return;
    // Shown whether or not the input has the keyboard.
    QPainter p(viewport());
    const QFont shown = placeholderFont();
    p.setFont(shown);
    p.setPen(placeholderColor_);
    const QStringList lines = placeholderLines(shown);
    if (lines.size() > 1) {
        // Its lines in the middle of the field, which is as high as they need.
        const double step = std::ceil(QFontMetricsF(shown).lineSpacing());
        double top = std::max(0.0, (viewport()->height() - step * double(lines.size())) / 2);
        for (const QString& line : lines) {
            p.drawText(QRectF(kLinePadding, top, viewport()->width() - kLinePadding, step),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            top += step;
        }
        return;
    }
    // A smaller placeholder keeps to the middle of the first line.
    const Qt::Alignment vertical = shown == font() ? Qt::AlignTop : Qt::AlignVCenter;
    p.drawText(QRectF(kLinePadding, 0, viewport()->width() - kLinePadding, lineHeight()),
               Qt::AlignLeft | vertical | Qt::TextSingleLine, lines.value(0));
}

void WrappingField::inputMethodEvent(QInputMethodEvent* event) {
    QTextEdit::inputMethodEvent(event);
    viewport()->update();  // the placeholder goes while letters are composed, and comes back
    measure();
}

QVariant WrappingField::inputMethodQuery(Qt::InputMethodQuery query) const {
    QVariant answer = QTextEdit::inputMethodQuery(query);
    // With the system caret 0 wide the rectangle is empty: Qt hands an empty
    // one to the input method as it is, in the field's own coordinates rather
    // than the window's, and the input method drops it, so its candidate list
    // opens at the screen's corner. It is as wide as the caret drawn.
    if (query == Qt::ImCursorRectangle) {
        QRectF caret = answer.toRectF();
        caret.setWidth(std::max<qreal>(caret.width(), kCaretWidth));
        answer = caret;
    }
    return answer;
}

bool WrappingField::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

// Qt's own insert looks first for Markdown in the first of the clipboard's
// formats, without asking whether there is one: a clipboard that offers
// none (nobody owns it, or its owner quit in the middle of the paste) would
// crash it. The field takes plain text only, and inserts it itself.
void WrappingField::insertFromMimeData(const QMimeData* source) {
    const QString text = source ? source->text() : QString();
    if (text.isEmpty()) return;
    insertPlainText(text);
    ensureCursorVisible();
}

bool WrappingField::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
    return QTextEdit::event(event);
}

void WrappingField::watchWindow() {
    if (watchedWindow_ == window()) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    watchedWindow_->installEventFilter(this);
    if (autofocus_ && watchedWindow_->isActiveWindow()) focusNow();
}

bool WrappingField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) {
        if (event->type() == QEvent::WindowActivate) {
            if (autofocus_) focusNow();
            updateCaret();
        } else if (event->type() == QEvent::WindowDeactivate) {
            updateCaret();
        }
    }
    return QTextEdit::eventFilter(watched, event);
}

void WrappingField::updateCaret() {
    const QTextCursor cursor = textCursor();
    if (!window()->isActiveWindow() || !hasFocus() || cursor.hasSelection()) {
        caret_->hide();
        lastCaretFrame_ = QRect();
        return;
    }
    const double line = lineHeight();
    QPointF at(kLinePadding, 0);
    const QTextBlock block = document()->findBlock(cursor.position());
    if (const QTextLayout* layout = block.isValid() ? block.layout() : nullptr; layout && layout->lineCount() > 0) {
        const int inBlock = cursor.position() - block.position();
        const QTextLine fragment = layout->lineForTextPosition(inBlock);
        if (fragment.isValid()) {
            at = layout->position() +
                 QPointF(fragment.cursorToX(inBlock), fragment.y() + std::max(0.0, (fragment.height() - line) / 2));
        }
    }
    at -= QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect frame(int(std::round(at.x())), int(std::round(at.y())), kCaretWidth, int(line));
    const bool moved = frame != lastCaretFrame_ || caret_->isHidden();
    caret_->setGeometry(frame);
    lastCaretFrame_ = frame;
    caret_->show();
    if (moved) caret_->restartBlink();
}

}  // namespace quillaro::app
