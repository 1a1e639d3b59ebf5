#include "app/popup/handoff_card.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "app/kit/color_mix.h"
#include "app/kit/fonts.h"
#include "app/kit/icon_set.h"
#include "app/mascot/alpha_blur.h"
#include "app/mascot/palette.h"
#include "app/popup/handoff_copy_button.h"
#include "app/popup/handoff_close_button.h"
#include "app/popup/handoff_texts.h"
#include "app/popup/small_chip.h"

namespace quillaro::app {
namespace {

using Phase = HandoffModel::Phase;

constexpr double kPadding = 12.6;
constexpr double kGap = 8.1;  // between the card's parts
constexpr double kRadius = 16.2;
constexpr double kHeaderHeight = 19.8;
constexpr double kHeaderSpacing = 8;
constexpr double kRowHeight = 14.4;
constexpr double kRowSpacing = 4.5;
constexpr double kRowRise = 7.2;  // a hidden row waits this far down
constexpr double kSymbolFrame = 16.2;
constexpr double kLabelFrame = 66.6;
constexpr double kRowGap = 8.1;
constexpr double kCopyGap = 7.2;
constexpr double kChipGap = 5.4;
constexpr double kOpenPadding = 3.6;
constexpr double kProblemRoom = 40;  // narrower than this, the sentence stays in the tooltip
constexpr double kShadowOpacity = 0.6;
constexpr double kShadowRadius = 10.8;
constexpr double kShadowDrop = 4.5;
constexpr double kCopiedBorder = 1.4;
constexpr double kCopiedBorderOpacity = 0.7;
const Animation kRowIn = Animation::spring(0.4, 0.78);
const Animation kCopiedChange = Animation::easeOut(0.25);

QFont headerFont() { return uiFont(9.45, QFont::DemiBold); }
QFont noteFont() { return uiFont(9); }
QFont labelFont() { return uiFont(10.35, QFont::DemiBold); }
QFont textFont() { return uiFont(10.35); }
QFont openFont() { return uiFont(9.45); }

QRect outward(const QRectF& r) { return r.toAlignedRect(); }

}  // namespace

double HandoffCard::cardHeight(int rows) { return (std::max(rows, 1) * 23 + 128) * 0.9; }

HandoffCard::HandoffCard(const HandoffModel& model, QWidget* parent, const Clock* clock)
    : QWidget(parent), model_(model), clock_(clock), animator_(this, clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    close_ = new HandoffCloseButton(this, clock);
    quick_ = new HandoffCopyButton(HandoffTexts::copyQuick, HandoffTexts::quickKey, true, this, clock);
    full_ = new HandoffCopyButton(HandoffTexts::copyFull, HandoffTexts::fullKey, false, this, clock);
    save_ = new SmallChip(QStringLiteral("square.and.arrow.down"), QString(), HandoffTexts::saveKey, this, clock);
    done_ = new SmallChip(QStringLiteral("checkmark"), HandoffTexts::done, HandoffTexts::doneKey, this, clock);
    done_->setPresent(false, false);
    connect(close_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    connect(done_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    connect(quick_, &QAbstractButton::clicked, this, [this] { if (onCopy) onCopy(false); });
    connect(full_, &QAbstractButton::clicked, this, [this] { if (onCopy) onCopy(true); });
    connect(save_, &QAbstractButton::clicked, this, [this] { if (onSave) onSave(); });
    refresh();
}

void HandoffCard::setScheme(ColorScheme scheme) {
    theme_.scheme = scheme;
    close_->setScheme(scheme);
    quick_->setScheme(scheme);
    full_->setScheme(scheme);
    save_->setScheme(scheme);
    done_->setScheme(scheme);
    for (SmallChip* chip : agentChips_) chip->setScheme(scheme);
    update();
}

void HandoffCard::setOtherAgents(std::vector<Agent> agents) {
    if (agents == agents_) return;
    agents_ = std::move(agents);
    rebuildAgentChips();
    layoutControls();
}

void HandoffCard::rebuildAgentChips() {
    for (SmallChip* chip : agentChips_) chip->deleteLater();
    agentChips_.clear();
    for (size_t i = 0; i < agents_.size(); ++i) {
        auto* chip = new SmallChip(QString(), displayName(agents_[i]), QString::number(i + 1), this, clock_);
        chip->setScheme(theme_.scheme);
        chip->setPresent(copied(), false);
        connect(chip, &QAbstractButton::clicked, this, [this, agent = agents_[i]] { if (onOpen) onOpen(agent); });
        agentChips_.push_back(chip);
    }
}

bool HandoffCard::copied() const { return model_.phase() == Phase::copied; }

QRectF HandoffCard::cardRect() const {
    const double h = cardHeight(static_cast<int>(model_.rows().size()));
    return {(width() - cardWidth) / 2, (height() - h) / 2, cardWidth, h};
}

QString HandoffCard::saveProblem() const {
    const auto& saved = model_.savedName();
    if (!saved || !saved->isEmpty() || !model_.saveError()) return {};
    return *model_.saveError();
}

void HandoffCard::refresh() {
    const int rows = static_cast<int>(model_.rows().size());
    if (rows != rowCount_) {
        rowCount_ = rows;
        setFixedSize(int(std::ceil(cardWidth + 2 * margin)), int(std::ceil(cardHeight(rows) + 2 * margin)));
    }

    for (const auto& row : model_.rows()) {
        AnimatedValue& shown = rowShown_[row.id];
        const double target = model_.rowsShown() > row.id ? 1 : 0;
        if (target == shown.target()) continue;
        if (target == 1) animator_.animate(shown, 1, kRowIn);
        else animator_.set(shown, 0);
    }

    const bool isCopied = copied();
    const double copiedTarget = isCopied ? 1 : 0;
    if (copiedTarget != copiedLook_.target()) animator_.animate(copiedLook_, copiedTarget, kCopiedChange);
    quick_->setDetail(HandoffTexts::quickDetail(model_.quickLines()));
    full_->setDetail(HandoffTexts::fullDetail(model_.fullWords()));
    quick_->setDone(isCopied && model_.copiedText() == QLatin1String("Quick"));
    full_->setDone(isCopied && model_.copiedText() == QLatin1String("Full"));
    save_->setTitle(HandoffTexts::saveTitle(model_));
    const QString problem = saveProblem();
    save_->setToolTip(problem.isEmpty() ? HandoffTexts::saveHelp : problem);
    const bool visible = isVisible();
    done_->setPresent(isCopied, visible);
    for (SmallChip* chip : agentChips_) chip->setPresent(isCopied, visible);
    layoutControls();
    update();
}

void HandoffCard::layoutControls() {
    const QRectF card = cardRect();
    const double left = card.left() + kPadding, right = card.right() - kPadding;
    const double inner = right - left;

    close_->move(outward(QRectF(right - HandoffCloseButton::side, card.top() + kPadding, HandoffCloseButton::side,
                                HandoffCloseButton::side)).topLeft());

    const double saveTop = card.bottom() - kPadding - SmallChip::chipHeight;
    const double copyTop = saveTop - kGap - HandoffCopyButton::capsuleHeight;
    const double copyWidth = (inner - kCopyGap) / 2;
    quick_->setGeometry(outward(QRectF(left, copyTop, copyWidth, HandoffCopyButton::capsuleHeight)));
    full_->setGeometry(outward(QRectF(left + copyWidth + kCopyGap, copyTop, copyWidth, HandoffCopyButton::capsuleHeight)));

    const auto place = [&](SmallChip* chip, double x) {
        chip->setGeometry(outward(QRectF(x, saveTop, chip->naturalWidth(), SmallChip::chipHeight)));
        return x + chip->naturalWidth();
    };
    double x = place(save_, left);
    saveRow_ = {};
    if (copied() && !agentChips_.empty()) {
        saveRow_.openLabelX = x + kChipGap + kOpenPadding;
        x = saveRow_.openLabelX + QFontMetricsF(openFont()).horizontalAdvance(HandoffTexts::openLabel);
        for (SmallChip* chip : agentChips_) x = place(chip, x + kChipGap);
    }
    const double doneLeft = right - done_->naturalWidth();
    place(done_, doneLeft);
    const double end = copied() ? doneLeft : right;
    if (!saveProblem().isEmpty() && end - x - 2 * kGap >= kProblemRoom)
        saveRow_.problem = QRectF(x + kGap, saveTop, end - x - 2 * kGap, SmallChip::chipHeight);
}

void HandoffCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double now = animator_.now();
    paintFrame(p, now);
    paintHeader(p);
    paintRows(p, now);
    paintSaveRow(p);
}

void HandoffCard::paintFrame(QPainter& p, double now) {
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    paintBlurredShadow(p, shape, fadedBy(theme_.shadowColor(), kShadowOpacity), kShadowRadius, {0, kShadowDrop});
    p.fillPath(shape, theme_.cardFill());

    const double k = std::clamp(copiedLook_.value(now), 0.0, 1.0);
    const double line = 1 + (kCopiedBorder - 1) * k;
    const QColor border = mixColors(theme_.cardBorder(), fadedBy(Palette::green(), kCopiedBorderOpacity), k);
    // Stroked inside the card's edge.
    const QRectF inside = card.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(QPen(border, line));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inside, kRadius - line / 2, kRadius - line / 2);
}

QRectF HandoffCard::unreadableRect() const {
    if (model_.unavailable().empty()) return {};
    const QRectF card = cardRect();
    const double side = IconSet::side(9);
    const double w = side + 3 + QFontMetricsF(noteFont()).horizontalAdvance(HandoffTexts::unreadableLabel);
    const double right = card.right() - kPadding - HandoffCloseButton::side - kHeaderSpacing;
    return {right - w, card.top() + kPadding, w, kHeaderHeight};
}

void HandoffCard::paintHeader(QPainter& p) {
    const QRectF card = cardRect();
    const QRectF line(card.left() + kPadding, card.top() + kPadding, cardWidth - 2 * kPadding, kHeaderHeight);
    p.setFont(headerFont());
    p.setPen(theme_.secondaryText());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, HandoffTexts::header);

    const QRectF note = unreadableRect();
    if (note.isEmpty()) return;
    const double side = IconSet::side(9);
    IconSet::paint(p, QStringLiteral("info.circle"), QRectF(note.left(), note.center().y() - side / 2, side, side), 9,
                   theme_.secondaryText());
    p.setFont(noteFont());
    p.drawText(note.adjusted(side + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               HandoffTexts::unreadableLabel);
}

QColor HandoffCard::rowTint(const HandoffModel::Row& row) const {
    if (row.failure) return Palette::red();
    return model_.session() ? model_.session()->tint : theme_.primaryText();
}

void HandoffCard::paintRows(QPainter& p, double now) {
    const QRectF card = cardRect();
    const double left = card.left() + kPadding;
    const double textLeft = left + kSymbolFrame + kRowGap + kLabelFrame + kRowGap;
    const double textWidth = card.right() - kPadding - textLeft;
    const QFontMetricsF textMetrics(textFont());
    double y = card.top() + kPadding + kHeaderHeight + kGap;
    for (const auto& row : model_.rows()) {
        const auto found = rowShown_.find(row.id);
        const double shown = found == rowShown_.end() ? 0 : std::clamp(found->second.value(now), 0.0, 1.0);
        if (shown > 0) {
            p.save();
            p.setOpacity(shown);
            p.translate(0, kRowRise * (1 - found->second.value(now)));
            const double side = IconSet::side(9.9);
            IconSet::paint(p, row.symbol, QRectF(left + (kSymbolFrame - side) / 2, y + (kRowHeight - side) / 2, side, side),
                           9.9, rowTint(row), QFont::Medium);
            p.setFont(labelFont());
            p.setPen(theme_.primaryText());
            const QRectF label(left + kSymbolFrame + kRowGap, y, kLabelFrame, kRowHeight);
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetricsF(labelFont()).elidedText(row.label, Qt::ElideRight, kLabelFrame));
            p.setFont(textFont());
            p.setPen(theme_.secondaryText());
            p.drawText(QRectF(textLeft, y, textWidth, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       textMetrics.elidedText(row.text, Qt::ElideRight, textWidth));
            p.restore();
        }
        y += kRowHeight + kRowSpacing;
    }
}

void HandoffCard::paintSaveRow(QPainter& p) {
    const double top = cardRect().bottom() - kPadding - SmallChip::chipHeight;
    if (saveRow_.openLabelX >= 0) {
        p.setFont(openFont());
        p.setPen(theme_.secondaryText());
        p.drawText(QRectF(saveRow_.openLabelX, top, 100, SmallChip::chipHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, HandoffTexts::openLabel);
    }
    if (saveRow_.problem.isEmpty()) return;
    p.setFont(openFont());
    p.setPen(Palette::red());
    p.drawText(saveRow_.problem, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(openFont()).elidedText(saveProblem(), Qt::ElideRight, saveRow_.problem.width()));
}

void HandoffCard::mousePressEvent(QMouseEvent* event) {
    // A press on the card is the card's; around it (the shadow) it goes on to the canvas below.
    event->setAccepted(cardRect().contains(event->position()));
}

bool HandoffCard::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (unreadableRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), HandoffTexts::unreadable(model_.unavailable()), this);
        } else if (saveRow_.problem.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), saveProblem(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace quillaro::app
