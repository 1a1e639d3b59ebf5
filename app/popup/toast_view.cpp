/*
 * Turns the current notice into wrapped lines, a symbol and a colour, and paints them in a
 * capsule. refresh runs from the constructor and on each change the notice board signals; it
 * measures the text and fixes the widget's size, and paintEvent draws from the members it filled.
 * capsule derives the box from textSize_, so the widget's size, extraHeight and the painting
 * agree.
 */
#include "app/popup/toast_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/icon_set.h"
#include "app/kit/wrapped_lines.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/card_texts.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app {

namespace {

constexpr double hPadding = 12.6;
constexpr double vPadding = 7.2;
constexpr double toastSpacing = 6.3;
constexpr double symbolSize = 10.8;
constexpr PopupCard::Shadow shadow{7.2, {0, 2.7}};

QFont textFont() { return uiFont(11.25, QFont::Medium); }

}  // namespace

ToastView::ToastView(const NoticeBoard& notices, QWidget* parent) : QWidget(parent), notices_(notices) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&notices_, &NoticeBoard::changed, this, &ToastView::refresh);
    // A notice may already stand on the board, and no signal would come for it.
    refresh();
}

void ToastView::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    update();
}

void ToastView::refresh() {
    // Without a notice the toast keeps its last text while the canvas fades it out.
    const auto& notice = notices_.current();
    if (!notice) return;
    text_ = CardTexts::toastText(notice->text);
    const bool bad = notice->tone == NoticeTone::bad;
    symbol_ = bad ? QStringLiteral("info.circle.fill") : QStringLiteral("checkmark.circle.fill");
    symbolColor_ = bad ? Palette::amber() : Palette::green();

    const QFontMetricsF metrics(textFont());
    // What is left of maxWidth for the text: 414 - 25.2 - 6.3 = 382.5, less the symbol's side.
    const double room = maxWidth - 2 * hPadding - IconSet::side(symbolSize) - toastSpacing;
    lines_ = wrappedLines(text_, textFont(), room, 2);
    double widest = 0;
    for (const QString& line : lines_) widest = std::max(widest, metrics.horizontalAdvance(line));
    // The widest line sets the width, rounded up but never beyond the room: 100.2 becomes 101.
    textSize_ = {std::min(room, std::ceil(widest)), double(lines_.size()) * metrics.lineSpacing()};
    // capsule reads textSize_, so it has to be asked after the text is measured.
    const QRectF box = capsule();
    setFixedSize(int(std::ceil(box.width() + 2 * PopupCard::margin)),
                 int(std::ceil(box.height() + 2 * PopupCard::margin)));
    update();
}

double ToastView::extraHeight() const {
    // Subtracts the height capsule gives for a single line, so one line yields 0. Before the first
    // notice textSize_ holds no line and the difference can be negative, which the outer max turns
    // into 0.
    return std::max(0.0, capsule().height() - (std::max(QFontMetricsF(textFont()).lineSpacing(), IconSet::side(symbolSize)) +
                                               2 * vPadding));
}

QRectF ToastView::capsule() const {
    const double width = 2 * hPadding + IconSet::side(symbolSize) + toastSpacing + textSize_.width();
    // The symbol's side is the least content height, so a low line of text doesn't squeeze it.
    const double height = std::max(textSize_.height(), IconSet::side(symbolSize)) + 2 * vPadding;
    return {PopupCard::margin, PopupCard::margin, width, height};
}

void ToastView::paintEvent(QPaintEvent*) {
    // Empty until the first notice has arrived.
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = capsule();
    PopupCard::paint(p, box, box.height() / 2, theme_, theme_.cardBorder(), shadow);
    const double side = IconSet::side(symbolSize);
    IconSet::paint(p, symbol_, QRectF(box.left() + hPadding, box.center().y() - side / 2, side, side), symbolSize,
                   symbolColor_);
    const QRectF text(box.left() + hPadding + side + toastSpacing, box.center().y() - textSize_.height() / 2,
                      textSize_.width() + 1, textSize_.height());
    p.setFont(textFont());
    p.setPen(theme_.primaryText());
    const QFontMetricsF metrics(textFont());
    // Drawing text at a point takes its baseline, not its top, so the first line starts one ascent
    // down. The step between lines is the line spacing that textSize_ was counted with.
    double baseline = text.top() + metrics.ascent();
    for (const QString& line : lines_) {
        p.drawText(QPointF(text.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}

}  // namespace quillaro::app
