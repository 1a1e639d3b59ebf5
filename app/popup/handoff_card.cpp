/*
 * Draws the card of a ready hand-off and lays out its child buttons by hand. refresh() is the way
 * in: it reads the model, sizes the widget by the row count, sets animation targets and ends in
 * arrangeSaveRow(), which works out where the bottom row's parts end up and calls placeControls().
 * Each animator frame calls placeControls() again, so the child widgets follow the moving values
 * that the painting methods read too. While the card leaves, refresh() and setOtherAgents() do
 * nothing, and setPresent() catches up when the card comes back.
 */
#include "app/popup/handoff_card.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/alpha_blur.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/handoff_close_button.h"
#include "app/popup/handoff_copy_button.h"
#include "app/popup/handoff_motion.h"
#include "app/popup/handoff_texts.h"
#include "app/popup/small_chip.h"

namespace quillaro::app {
namespace {

using Phase = HandoffModel::Phase;

// Between both paddings 442.8 - 2 * 12.6 = 417.6 is left, the inner width that the rows, copy
// buttons and chips share.
constexpr double kPadding = 12.6;
constexpr double kGap = 8.1;  // between the card's parts
constexpr double kRadius = 16.2;
constexpr double kHeaderHeight = 19.8;
constexpr double kHeaderSpacing = 8;
constexpr double kRowHeight = 14.4;
constexpr double kRowSpacing = 4.5;
constexpr double kRowRise = 7.2;  // a hidden row waits this far down
// A row's text starts after the symbol, the label and two gaps: 16.2 + 8.1 + 66.6 + 8.1 = 99 from
// the inner left edge, which leaves 417.6 - 99 = 318.6 before it is elided.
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
const Animation kSaveRowMove = Animation::spring(0.38, 0.8);
const Animation kSavedChange = Animation::easeOut(0.2);  // a new save title

QFont headerFont() { return uiFont(9.45, QFont::DemiBold); }
QFont noteFont() { return uiFont(9); }
QFont labelFont() { return uiFont(10.35, QFont::DemiBold); }
QFont textFont() { return uiFont(10.35); }
QFont openFont() { return uiFont(9.45); }

QRect outward(const QRectF& r) { return r.toAlignedRect(); }

}  // namespace

// No rows counts as one: 0 and 1 both give (23 + 128) * 0.9 = 135.9, and 3 rows give (69 + 128) *
// 0.9 = 177.3.
double HandoffCard::cardHeight(int rows) { return (std::max(rows, 1) * 23 + 128) * 0.9; }

HandoffCard::HandoffCard(const HandoffModel& model, QWidget* parent, const Clock* clock)
    : QWidget(parent), model_(model), clock_(clock), animator_(this, clock), presence_(new LayerPresence(this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&animator_, &Animator::frame, this, &HandoffCard::placeControls);
    close_ = new HandoffCloseButton(this, clock);
    quick_ = new HandoffCopyButton(HandoffTexts::copyQuick, HandoffTexts::quickKey, true, this, clock);
    full_ = new HandoffCopyButton(HandoffTexts::copyFull, HandoffTexts::fullKey, false, this, clock);
    save_ = new SmallChip(QStringLiteral("square.and.arrow.down"), QString(), HandoffTexts::saveKey, this, clock);
    done_ = new SmallChip(QStringLiteral("checkmark"), HandoffTexts::done, HandoffTexts::doneKey, this, clock);
    done_->setPresent(false);
    // The callbacks are looked up at the click, not here, so they may be set or replaced after
    // construction, and an unset one makes the click do nothing.
    connect(close_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    connect(done_, &QAbstractButton::clicked, this, [this] { if (onClose) onClose(); });
    connect(quick_, &QAbstractButton::clicked, this, [this] { if (onCopy) onCopy(false); });
    connect(full_, &QAbstractButton::clicked, this, [this] { if (onCopy) onCopy(true); });
    connect(save_, &QAbstractButton::clicked, this, [this] { if (onSave) onSave(); });
    // rowCount_ starts at -1, so this first call sizes the widget even when the model has no rows
    // yet.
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
    // bindHandoffViews() passes the agents on every model change; without the comparison each
    // change would throw the chips away and build new ones.
    if (leaving() || agents == agents_) return;
    agents_ = std::move(agents);
    rebuildAgentChips();
    // The new chips have no positions yet. Their list of offsets was just emptied, so they are put
    // in place rather than glided there.
    arrangeSaveRow(false);
}

void HandoffCard::rebuildAgentChips() {
    // deleteLater() lets a chip finish its own click handler when that click is what led to the
    // rebuild.
    for (SmallChip* chip : agentChips_) chip->deleteLater();
    agentChips_.clear();
    saveRow_.agentX.clear();
    for (size_t i = 0; i < agents_.size(); ++i) {
        auto* chip = new SmallChip(QString(), displayName(agents_[i]), QString::number(i + 1), this, clock_);
        chip->setScheme(theme_.scheme);
        chip->setPresent(copied_);
        connect(chip, &QAbstractButton::clicked, this, [this, agent = agents_[i]] { if (onOpen) onOpen(agent); });
        agentChips_.push_back(chip);
    }
}

bool HandoffCard::copied() const { return model_.phase() == Phase::copied; }

void HandoffCard::setPresent(bool present, bool reduceMotion) {
    const bool coming = present && !presence_->present();
    // The card's top edge as a share of the widget's height, 18 / 214 = 0.084 with 3 rows, because
    // the widget is taller than the card by its shadow margins. The max() keeps a widget without
    // height from dividing by zero.
    const LayerTransition transition = HandoffMotion::cardTransition(margin / std::max(height(), 1));
    presence_->setPresent(present, {transition, transition, HandoffMotion::cardIn, HandoffMotion::cardOut},
                          reduceMotion);
    // Comes after the presence change, since refresh() returns early while the card is still
    // leaving. It picks up the changes skipped on the way out.
    if (coming) refresh();
}

bool HandoffCard::onScreen() const { return presence_->onScreen(); }

bool HandoffCard::leaving() const { return presence_->leaving(); }

double HandoffCard::presence() const { return presence_->presence(); }

QRectF HandoffCard::cardRect() const {
    const double h = cardHeight(rowCount());
    return {(width() - cardWidth) / 2, (height() - h) / 2, cardWidth, h};
}

QString HandoffCard::saveProblem() const {
    // A name that is set but empty marks a failed save, and its error is returned if there is one.
    // No name at all and a real name both mean there is nothing to report.
    const auto& saved = model_.savedName();
    if (!saved || !saved->isEmpty() || !model_.saveError()) return {};
    return *model_.saveError();
}

void HandoffCard::refresh() {
    if (leaving()) return;
    rows_ = model_.rows();
    const int rows = static_cast<int>(rows_.size());
    if (rows != rowCount_) {
        rowCount_ = rows;
        setFixedSize(int(std::ceil(cardWidth + 2 * margin)), int(std::ceil(cardHeight(rows) + 2 * margin)));
    }

    for (const auto& row : rows_) {
        AnimatedValue& shown = rowShown_[row.id];
        // Row ids double as positions in the reveal: with rowsShown() at 2, ids 0 and 1 show and
        // id 2 waits. A row springs in but is hidden at once.
        const double target = model_.rowsShown() > row.id ? 1 : 0;
        if (target == shown.target()) continue;
        if (target == 1) animator_.animate(shown, 1, kRowIn);
        else animator_.set(shown, 0);
    }

    copied_ = copied();
    const QString payload = copied_ ? model_.copiedText() : QString();
    // Differs on a first copy, on going from "Quick" to "Full" or back, and on leaving the copied
    // phase; the save row then springs instead of easing.
    const bool payloadChanged = payload != payload_;
    payload_ = payload;
    const double copiedTarget = copied_ ? 1 : 0;
    if (copiedTarget != copiedLook_.target()) animator_.animate(copiedLook_, copiedTarget, kCopiedChange);
    quick_->setDetail(HandoffTexts::quickDetail(model_.quickLines()));
    full_->setDetail(HandoffTexts::fullDetail(model_.fullWords()));
    quick_->setDone(payload == QLatin1String("Quick"));
    full_->setDone(payload == QLatin1String("Full"));
    // Must come before arrangeSaveRow(), which reads the chip's natural width and so needs the new
    // title.
    save_->setTitle(HandoffTexts::saveTitle(model_));
    const QString problem = saveProblem();
    save_->setToolTip(problem.isEmpty() ? HandoffTexts::saveHelp : problem);
    arrangeSaveRow(payloadChanged);
    update();
}

// Walks the row from left to right with x as the running offset from the inner left edge. It adds
// up targets, not current values, so the layout comes out the same while an earlier move is still
// under way. With a save chip 30 wide the label starts at 30 + 5.4 + 3.6 = 39; a label 25 wide
// ends at 64 and puts the first agent chip at 69.4.
void HandoffCard::arrangeSaveRow(bool payloadChanged) {
    // Seen moving only on screen; the copied change springs, a new save title eases.
    const bool animated = isVisible();
    const Animation& motion = payloadChanged ? kSaveRowMove : kSavedChange;
    const auto moveTo = [&](AnimatedValue& value, double target, bool glides) {
        if (target == value.target()) return;
        if (animated && glides) animator_.animate(value, target, motion);
        else animator_.set(value, target);
    };
    const auto fade = [&](SmallChip* chip) {
        if (animated) chip->setPresent(copied_, kSaveRowMove);
        else chip->setPresent(copied_);
    };

    // Read from the target, so a row still springing open already counts as open.
    const bool wasOpen = saveRow_.open.target() == 1;
    const bool opens = copied_ && !agentChips_.empty();
    double x = save_->naturalWidth();
    moveTo(saveRow_.saveWidth, x, true);
    if (opens) {
        // Parts coming in start where they end; parts already there glide.
        moveTo(saveRow_.openX, x + kChipGap + kOpenPadding, wasOpen);
        x = saveRow_.openX.target() + QFontMetricsF(openFont()).horizontalAdvance(HandoffTexts::openLabel);
        // Slots past this count are new and have no place to glide from.
        const size_t placed = saveRow_.agentX.size();
        saveRow_.agentX.resize(agentChips_.size());
        for (size_t i = 0; i < agentChips_.size(); ++i) {
            moveTo(saveRow_.agentX[i], x + kChipGap, wasOpen && i < placed);
            x = saveRow_.agentX[i].target() + agentChips_[i]->naturalWidth();
        }
    }
    if (opens != wasOpen) {
        if (animated) animator_.animate(saveRow_.open, opens ? 1 : 0, kSaveRowMove);
        else animator_.set(saveRow_.open, opens ? 1 : 0);
    }
    for (SmallChip* chip : agentChips_) fade(chip);
    fade(done_);

    const QRectF card = cardRect();
    const double inner = card.width() - 2 * kPadding;
    // Once copied, "Done" takes the right end, and the sentence must fit before it with a gap on
    // both sides. With "Done" 60 wide and x at 305, 417.6 - 60 - 305 - 16.2 = 36.4 is under 40, so
    // the sentence is left to the save chip's tooltip.
    const double end = copied_ ? inner - done_->naturalWidth() : inner;
    saveRow_.problem = {};
    if (!saveProblem().isEmpty() && end - x - 2 * kGap >= kProblemRoom)
        saveRow_.problem =
            QRectF(card.left() + kPadding + x + kGap, card.bottom() - kPadding - SmallChip::chipHeight, end - x - 2 * kGap,
                   SmallChip::chipHeight);
    // Places the controls now instead of waiting for an animation frame, as values may have been
    // set without any animation.
    placeControls();
}

// Works up from the bottom edge: the chips sit on the lower padding and the copy buttons one gap
// above them, each (417.6 - 7.2) / 2 = 205.2 wide before rounding outward to whole pixels. Between
// frames only the save row's offsets and width move.
void HandoffCard::placeControls() {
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

    const auto place = [this](SmallChip* chip) {
        const QRectF r = chipRect(*chip);
        chip->setGeometry(QRect(qRound(r.left()), qRound(r.top()), qRound(r.width()), int(std::ceil(r.height()))));
    };
    place(save_);
    for (SmallChip* chip : agentChips_) place(chip);
    place(done_);
}

QRectF HandoffCard::chipRect(const SmallChip& chip) const {
    const QRectF card = cardRect();
    const double left = card.left() + kPadding, inner = card.width() - 2 * kPadding;
    const double top = card.bottom() - kPadding - SmallChip::chipHeight;
    const double now = animator_.now();
    if (&chip == save_) return {left, top, saveRow_.saveWidth.value(now), SmallChip::chipHeight};
    double x = inner - chip.naturalWidth();  // "Done" keeps to the end
    const auto agent = std::find(agentChips_.begin(), agentChips_.end(), &chip);
    if (agent != agentChips_.end()) {
        const auto i = static_cast<size_t>(agent - agentChips_.begin());
        // The offsets are empty between rebuildAgentChips() and arrangeSaveRow(), so a chip
        // without one falls back to the left edge.
        x = i < saveRow_.agentX.size() ? saveRow_.agentX[i].value(now) : 0;
    }
    return {left + x, top, chip.naturalWidth(), SmallChip::chipHeight};
}

QPointF HandoffCard::openLabelAt() const {
    const QRectF card = cardRect();
    return {card.left() + kPadding + saveRow_.openX.value(animator_.now()),
            card.bottom() - kPadding - SmallChip::chipHeight / 2};
}

void HandoffCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double now = animator_.now();
    // First, because the card's fill would cover what was drawn before it.
    paintFrame(p, now);
    paintHeader(p);
    paintRows(p, now);
    paintSaveRow(p, now);
}

void HandoffCard::paintFrame(QPainter& p, double now) {
    const QRectF card = cardRect();
    const QPainterPath shape = continuousRoundedRect(card, kRadius);
    paintBlurredShadow(p, shape, fadedBy(theme_.shadowColor(), kShadowOpacity), kShadowRadius, {0, kShadowDrop});
    p.fillPath(shape, theme_.cardFill());

    const double k = std::clamp(copiedLook_.value(now), 0.0, 1.0);
    // The border grows from 1 to 1.4 as k goes from 0 to 1. The path is pulled in by half that
    // width and its radius cut by the same half, 16.2 - 0.7 = 15.5 at the end, so the stroke's
    // outer edge stays on the card's outline.
    const double line = 1 + (kCopiedBorder - 1) * k;
    const QColor border = mixColors(theme_.cardBorder(), fadedBy(Palette::green(), kCopiedBorderOpacity), k);
    // Stroked inside the card's edge.
    const QRectF inside = card.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(QPen(border, line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(inside, kRadius - line / 2));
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

// A failed row is red whatever the session's colour; without a session the text colour is used.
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
    for (const auto& row : rows_) {
        const auto found = rowShown_.find(row.id);
        const double shown = found == rowShown_.end() ? 0 : std::clamp(found->second.value(now), 0.0, 1.0);
        if (shown > 0) {
            p.save();
            p.setOpacity(shown);
            // Uses the unclamped value: at 1.05 the spring lifts the row 0.36 above its place,
            // while the opacity stays at 1. The iterator is valid here, since a row without an
            // entry has shown at 0.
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
        // Hidden rows take up their space too, so the rows already showing stay put when another
        // comes in.
        y += kRowHeight + kRowSpacing;
    }
}

void HandoffCard::paintSaveRow(QPainter& p, double now) {
    const double top = cardRect().bottom() - kPadding - SmallChip::chipHeight;
    const double open = std::clamp(saveRow_.open.value(now), 0.0, 1.0);
    if (open > 0) {
        p.save();
        p.setOpacity(open);
        p.setFont(openFont());
        p.setPen(theme_.secondaryText());
        p.drawText(QRectF(openLabelAt().x(), top, 100, SmallChip::chipHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, HandoffTexts::openLabel);
        p.restore();
    }
    // arrangeSaveRow() leaves this empty when there is no failed save to tell of or too little
    // room for it.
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
    // Each tooltip event ends here with true, so QWidget's own tooltip handling is skipped;
    // ignoring the event lets Qt offer it to the parent.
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
