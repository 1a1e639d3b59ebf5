/*
 * Shows the agent's last message with numbered quick replies under it. Each change of the model
 * runs refresh, which copies the texts, rebuilds the chips only if the replies differ, and lays
 * everything out again. The card paints its box and message itself; the chips and the link are
 * child buttons whose paint callbacks read theme_ as they draw. A click goes straight back to the
 * model, to open the chat or to send the reply.
 */
#include "app/popup/reply_card.h"

#include <QPainter>

#include <cmath>

#include "app/kit/key_hint.h"
#include "app/kit/wrapped_lines.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/message_block.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app {

namespace {

constexpr double replyPadding = 10.8;
constexpr int kMessageLines = 2;
constexpr double chipSpacing = 5.4;
constexpr double chipHeight = 23.4;
constexpr double chipPadding = 8.1;
constexpr double chipInner = 4.5;

QFont indexFont() { return uiFont(8.55, QFont::DemiBold); }
QFont chipFont() { return uiFont(10.35, QFont::Medium); }

const QString kMore = QStringLiteral("More ›");

// Used both to measure a chip and to paint it, so that the two widths agree.
QString indexText(int index) { return inAppKeyHint(QStringLiteral("⌘%1").arg(index)); }

}  // namespace

ReplyCard::ReplyCard(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), clock_(clock), more_(new PopupButton(0.95, 0, this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(std::ceil(PopupCard::width() + 2 * PopupCard::margin)),
                 int(std::ceil(cardHeight + 2 * PopupCard::margin)));
    more_->setToolTip(QStringLiteral("Open the full chat"));
    more_->setAccessibleName(kMore);
    more_->setText(kMore);
    const QFontMetricsF header(MessageBlock::headerFont());
    more_->setFixedSize(int(std::ceil(header.horizontalAdvance(kMore))) + 2, int(std::ceil(header.height())));
    more_->setPaint([this](QPainter& p, const QRectF& rect, double) {
        p.setFont(MessageBlock::headerFont());
        p.setPen(theme_.secondaryText());
        p.drawText(rect, Qt::AlignRight | Qt::AlignTop, kMore);
    });
    connect(more_, &QAbstractButton::clicked, this, [this] { model_.openChatWindow(); });
    connect(&model_, &PopupModel::changed, this, &ReplyCard::refresh);
    // Comes last because laying out the chips moves more_, which must have its size by then.
    refresh();
}

void ReplyCard::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    for (auto* chip : chips_) chip->update();
    more_->update();
    update();
}

QRectF ReplyCard::card() const { return {PopupCard::margin, PopupCard::margin, PopupCard::width(), cardHeight}; }

// Without a request it returns before touching anything, so the card keeps its last header,
// message and chips.
void ReplyCard::refresh() {
    const auto chat = model_.replyRequest();
    if (!chat) return;
    header_ = displayName(chat->agent) + QStringLiteral(" said") + model_.heldKeyNote();
    message_ = chat->lastMessage.value_or(QString());
    const QStringList replies = model_.shownQuickReplies();
    // The buttons stay when the replies are the same, so an unrelated change of the model does not
    // break off a press or a hover on a chip.
    if (replies != replies_) {
        replies_ = replies;
        for (auto* chip : chips_) delete chip;
        chips_.clear();
        for (int i = 0; i < replies_.size(); ++i) {
            auto* chip = new PopupButton(0.94, 0.12, this, clock_);
            const QString reply = replies_[i];
            chip->setText(reply);
            chip->setAccessibleName(reply);
            // Padding on both sides, the number, the gap and the reply, in the order the paint
            // callback lays them. The width is capped below at half the card less its padding, and
            // the paint callback shortens a reply that then lacks room.
            const double width = 2 * chipPadding + QFontMetricsF(indexFont()).horizontalAdvance(indexText(i + 1)) +
                                 chipInner + QFontMetricsF(chipFont()).horizontalAdvance(reply);
            chip->setFixedSize(int(std::ceil(std::min(width, PopupCard::width() / 2 - replyPadding))),
                               int(std::ceil(chipHeight)));
            // The number and the reply are captured by value because the callback outlives this
            // turn of the loop. The fill's factor rises from 1 at rest to 1.6 under the pointer.
            chip->setPaint([this, index = i + 1, reply](QPainter& p, const QRectF& rect, double hover) {
                // The capsule keeps the exact height of 23.4, while the widget is rounded up to
                // 24.
                const QRectF capsule(rect.left(), rect.top(), rect.width(), chipHeight);
                PopupCard::paintCapsule(p, capsule, fadedBy(theme_.controlFill(), 1 + 0.6 * hover));
                const QString number = indexText(index);
                const double numberWidth = QFontMetricsF(indexFont()).horizontalAdvance(number);
                p.setFont(indexFont());
                p.setPen(theme_.secondaryText());
                p.drawText(QRectF(capsule.left() + chipPadding, capsule.top(), numberWidth + 1, chipHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, number);
                const double textLeft = capsule.left() + chipPadding + numberWidth + chipInner;
                const double room = capsule.right() - chipPadding - textLeft;
                p.setFont(chipFont());
                p.setPen(theme_.primaryText());
                p.drawText(QRectF(textLeft, capsule.top(), room + 1, chipHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(chipFont()).elidedText(reply, Qt::ElideRight, room));
            });
            // Bound to the text rather than to the number, so a click sends what this chip shows.
            connect(chip, &QAbstractButton::clicked, this, [this, reply] { model_.sendQuickReply(reply); });
            // A child added to a parent that is already visible stays hidden until it is shown.
            chip->show();
            chips_.push_back(chip);
        }
    }
    layoutChips();
    update();
}

// Places the chips two to a row. With four of them, 0 and 1 share the first row, and 2 and 3 stand
// 23.4 + 5.4 = 28.8 lower.
void ReplyCard::layoutChips() {
    const QRectF inner = card().adjusted(replyPadding, replyPadding, -replyPadding, -replyPadding);
    const double blockHeight = MessageBlock::height(kMessageLines, MessageBlock::messageFont());
    more_->move(int(std::lround(inner.right() - more_->width())), int(std::lround(inner.top())));
    // Room for both message lines is counted even when the message is shorter, so the chips stay
    // at the same height.
    double y = inner.top() + blockHeight + MessageBlock::spacing;
    for (size_t i = 0; i < chips_.size(); ++i) {
        if (i % 2 == 0 && i > 0) y += chipHeight + chipSpacing;
        // The right chip starts from the left one's position and width, so the chips must be moved
        // in order.
        const double x = i % 2 == 0 ? inner.left() : chips_[i - 1]->x() + chips_[i - 1]->width() + chipSpacing;
        chips_[i]->move(int(std::lround(x)), int(std::lround(y)));
    }
}

void ReplyCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = card();
    PopupCard::paint(p, box, PopupCard::radius, theme_, theme_.cardBorder());
    const QRectF inner = box.adjusted(replyPadding, replyPadding, -replyPadding, -replyPadding);
    const QFont font = MessageBlock::messageFont();
    // Wrapped to the width right of the block's text edge, on at most two lines. The block is
    // still painted for two lines when fewer come back, which matches the height layoutChips
    // counts.
    const QStringList lines = wrappedLines(message_, font, inner.right() - MessageBlock::textLeft(inner), kMessageLines);
    MessageBlock::paint(p, inner, Palette::blue(), header_, lines, font, kMessageLines, theme_);
}

}  // namespace quillaro::app
