/*
 * Shows a permission request under the bar, with a hint on how to answer it. Each change of the
 * model runs refresh, which turns the request into a header, painted lines and a font, then fixes
 * the widget's size from them. Painting uses only that kept state, never the model, so the card
 * can go on showing a request that has left.
 */
#include "app/popup/request_card.h"

#include <QPainter>

#include <cmath>

#include "app/kit/key_hint.h"
#include "app/look/palette.h"
#include "app/popup/message_block.h"
#include "app/popup/permission_layout.h"
#include "app/popup/permission_request.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app {

namespace {

constexpr double requestPadding = 10.8;

QRectF innerOf(const QRectF& card) {
    return card.adjusted(requestPadding, requestPadding, -requestPadding, -requestPadding);
}

}  // namespace

RequestCard::RequestCard(PopupModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&model_, &PopupModel::changed, this, &RequestCard::refresh);
    refresh();
}

QString RequestCard::answerHint() {
    return QStringLiteral("Clear your text to answer · %1 denies").arg(inAppKeyHint(QStringLiteral("⌘D")));
}

void RequestCard::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    update();
}

// From top to bottom: padding, the message block, a gap, the hint's line and padding again. It
// depends on lines_ and font_, so both must be set before the height is asked for.
double RequestCard::cardHeight() const {
    return 2 * requestPadding + MessageBlock::height(int(lines_.size()), font_) + MessageBlock::spacing +
           QFontMetricsF(MessageBlock::headerFont()).height();
}

QRectF RequestCard::card() const { return {PopupCard::margin, PopupCard::margin, PopupCard::width(), cardHeight()}; }

void RequestCard::refresh() {
    // Without a request the card keeps what it showed while it leaves.
    const auto chat = model_.permission();
    if (!chat) return;
    const PermissionRequest request(*chat);
    risky_ = request.risk.has_value();
    header_ = displayName(chat->agent) + (request.isCommand ? QStringLiteral(" asks to run · ") : QStringLiteral(" asks · ")) +
              chat->project;
    // The card's height still comes from the previous lines here; only a text width is taken from
    // it.
    const QRectF inner = innerOf(card());
    const double width = inner.right() - MessageBlock::textLeft(inner);
    lines_.clear();
    if (request.isCommand) {
        // Laid out as the row lays it, on up to three lines, shortened in the middle past them.
        font_ = PermissionLayout::commandFont();
        const auto layout = PermissionLayout::of(request.commandLine, request.moreNote, width, width);
        for (int i = 0; i < layout.lines.size(); ++i) lines_ << layout.paintedLine(request.commandLine, i);
        // The note follows the command's last line; the layout above was given it too.
        if (!lines_.isEmpty()) lines_.last() += request.moreNote;
    } else {
        font_ = MessageBlock::messageFont();
        // A request that is no command gets a single line, shortened in the middle so that its
        // start and end stay readable.
        lines_ << QFontMetricsF(font_).elidedText(request.title(*chat), Qt::ElideMiddle, width);
    }
    // Must follow the changes to lines_ and font_, from which cardHeight is computed.
    setFixedSize(int(std::ceil(PopupCard::width() + 2 * PopupCard::margin)),
                 int(std::ceil(cardHeight() + 2 * PopupCard::margin)));
    update();
}

void RequestCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = card();
    PopupCard::paint(p, box, PopupCard::radius, theme_, theme_.cardBorder());
    const QRectF inner = innerOf(box);
    MessageBlock::paint(p, inner, risky_ ? Palette::red() : Palette::amber(), header_, lines_, font_,
                        int(lines_.size()), theme_);
    const QFontMetricsF hint(MessageBlock::headerFont());
    p.setFont(MessageBlock::headerFont());
    p.setPen(theme_.secondaryText());
    const double left = MessageBlock::textLeft(inner);
    // Text drawn at a point stands on its baseline, so the descent is taken off to keep the
    // letters' tails inside the padding.
    p.drawText(QPointF(left, inner.bottom() - hint.descent()),
               hint.elidedText(answerHint(), Qt::ElideRight, inner.right() - left));
}

}  // namespace quillaro::app
