/*
 * Lays out and paints a card with a symbol, a title, a short explanation and up to two chips. A
 * refresh takes the chat and its texts from the model, places the chips from the right edge, wraps
 * the explanation in the width left over, and takes the card's height from the result. Painting
 * measures again with the same helpers, so both must go on using the same fonts and gaps.
 */
#include "app/popup/continue_card.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/kit/icon_set.h"
#include "app/kit/wrapped_lines.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app {

namespace {

constexpr double hPadding = 12.6;
constexpr double vPadding = 9.9;
constexpr double spacing = 10.8;
constexpr double minGap = 5.4;
constexpr double titleGap = 1.8;
constexpr double symbolSize = 12.6;

QFont continueTitleFont() { return uiFont(11.25, QFont::DemiBold); }
QFont explanationFont() { return uiFont(9.45); }

// Two lines at most beside the chips, the second ending in "…" when more
// would follow; the card's tooltip then gives the whole text.
constexpr int kExplanationLines = 2;

QStringList explanationLines(const QString& text, double width) {
    return wrappedLines(text, explanationFont(), width, kExplanationLines);
}

}  // namespace

ContinueCard::ContinueCard(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model),
      open_(new SmallChip(QStringLiteral("arrow.up.forward.app"), QString(), QString(), this, clock)),
      connect_(new SmallChip(QStringLiteral("link"), QString(), QString(), this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The popup keeps the keyboard elsewhere; the cut explanation's tooltip still shows.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    connect(open_, &QAbstractButton::clicked, this, [this] {
        // The chat is empty until a refresh has found one; a click does nothing before that.
        if (chat_) model_.openInAgentApp(*chat_);
    });
    connect(connect_, &QAbstractButton::clicked, this, [this] {
        if (chat_) model_.connectAgent(chat_->agent);
    });
    connect(&model_, &PopupModel::changed, this, &ContinueCard::refresh);
    refresh();
}

void ContinueCard::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    open_->setScheme(scheme);
    connect_->setScheme(scheme);
    update();
}

QRectF ContinueCard::card() const { return {PopupCard::margin, PopupCard::margin, PopupCard::width(), cardHeight()}; }

// Needs the open chip at its final x, as the text gets the width left of it. The top is 0 here,
// since only the painting knows where the block starts.
QRectF ContinueCard::explanationRect() const {
    const double left = PopupCard::margin + hPadding + IconSet::side(symbolSize) + spacing;
    // The open chip is the leftmost.
    const double width = open_->x() - spacing - minGap - left;
    const auto lines = explanationLines(texts_.explanation, width);
    return {left, 0, width, double(lines.size()) * QFontMetricsF(explanationFont()).lineSpacing()};
}

QStringList ContinueCard::shownExplanation() const {
    return explanationLines(texts_.explanation, explanationRect().width());
}

double ContinueCard::cardHeight() const {
    const double text = QFontMetricsF(continueTitleFont()).height() + titleGap + explanationRect().height();
    // A short text still leaves the card tall enough for a chip and its padding.
    return std::max(text, SmallChip::chipHeight) + 2 * vPadding;
}

void ContinueCard::refresh() {
    const auto chat = model_.continueCardChat();
    // Without a chat the card keeps its last chat, texts and size.
    if (!chat) return;
    chat_ = chat;
    texts_ = model_.continueCard(*chat);
    // The titles are set before the chips' widths are read for the layout below.
    open_->setTitle(texts_.openTitle);
    connect_->setTitle(texts_.connectTitle);
    connect_->setHidden(texts_.connectTitle.isEmpty());

    const double right = PopupCard::margin + PopupCard::width() - hPadding;
    double x = right;
    // Asks for the chip's own hidden flag: isVisible() would also be false while the card itself
    // is not shown, and the chip would get no room.
    if (!connect_->isHidden()) {
        x -= connect_->width();
        connect_->move(int(std::lround(x)), 0);
        x -= spacing;
    }
    x -= open_->width();
    // The x must be settled before the height is asked for. Were the right edge at 400, with chips
    // 80 and 100 wide, connect would go to 320 and open to 209 (320 − 10.8 − 100, rounded), so the
    // text would end at 192.8. The y of 0 is provisional.
    open_->move(int(std::lround(x)), 0);
    // The height follows the explanation, which wraps beside the chips.
    setFixedSize(int(std::ceil(PopupCard::width() + 2 * PopupCard::margin)),
                 int(std::ceil(cardHeight() + 2 * PopupCard::margin)));
    // The centre depends on the wrapped height, so the chips get their y only now.
    const double chipY = card().center().y() - SmallChip::chipHeight / 2;
    open_->move(open_->x(), int(std::lround(chipY)));
    connect_->move(connect_->x(), int(std::lround(chipY)));
    // The explanation counts as cut when its shown lines, joined by spaces, differ from the whole
    // text.
    const bool cut = shownExplanation().join(QLatin1Char(' ')) != texts_.explanation;
    setToolTip(cut ? texts_.explanation : QString());
    update();
}

void ContinueCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = card();
    PopupCard::paint(p, box, PopupCard::radius, theme_,
                     texts_.saved ? fadedBy(Palette::amber(), 0.6) : theme_.cardBorder());

    const double side = IconSet::side(symbolSize);
    IconSet::paint(p, texts_.symbol, QRectF(box.left() + hPadding, box.center().y() - side / 2, side, side), symbolSize,
                   theme_.secondaryText());

    const QFontMetricsF title(continueTitleFont());
    QRectF text = explanationRect();
    const double block = title.height() + titleGap + text.height();
    // Title and explanation are centred as one block, by the same sum that cardHeight() uses.
    const double top = box.center().y() - block / 2;
    p.setFont(continueTitleFont());
    p.setPen(theme_.primaryText());
    // drawText at a point takes the baseline, hence the added ascent. The title is elided to the
    // explanation's width, so it too stops short of the chips.
    p.drawText(QPointF(text.left(), top + title.ascent()), title.elidedText(texts_.title, Qt::ElideRight, text.width()));
    text.moveTop(top + title.height() + titleGap);
    p.setFont(explanationFont());
    p.setPen(theme_.secondaryText());
    const QFontMetricsF metrics(explanationFont());
    double baseline = text.top() + metrics.ascent();
    for (const QString& line : explanationLines(texts_.explanation, text.width())) {
        p.drawText(QPointF(text.left(), baseline), line);
        baseline += metrics.lineSpacing();
    }
}

}  // namespace quillaro::app
