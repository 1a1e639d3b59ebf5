/*
 * Turns the model's rail pills into a centred row of buttons and animates a pill's quota text
 * under the pointer. A model change makes the rail rebuild its list, reuse pills by position, hand
 * each its new data and lay them out again. Hovering runs the other way: the pill's animation
 * frames change its size hint, the pill resizes itself, and its signal makes the rail lay out
 * again. Measuring and painting share the same row width, so a change to one has to be matched in
 * the other.
 */
#include "app/popup/platform_rail.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/hover_tracker.h"
#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/popup/popup_card_look.h"
#include "app/kit/usage_style.h"

namespace quillaro::app {

namespace {

constexpr double railPillPadding = 9;
constexpr double itemSpacing = 4.5;
constexpr double railDot = 5.4;
constexpr double railStackSpacing = 2.25;
constexpr double meterWidth = 27;
constexpr double meterHeight = 2.25;
constexpr double railSpacing = 1.8;
constexpr double inset = 3.6;

QFont railLabelFont() { return uiFont(9.45, QFont::DemiBold); }
QFont countFont() { return uiFont(9, QFont::Medium); }
QFont usageFont() { return uiFont(9, QFont::Bold); }

}  // namespace

PlatformPill::PlatformPill(QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(0.94, 0, parent, clock), meter_(new UsageMeter(meterHeight, this, clock)) {
    setCursor(Qt::PointingHandCursor);
    // The height rounds up from 2.25 to 3, so the whole bar fits.
    meter_->setFixedSize(int(meterWidth), int(std::ceil(meterHeight)));
    meter_->hide();
    onHoverAlways(this, [this](bool inside) {
        // A repeated report of the same state must not start the animation again. The flag is set
        // before the target is chosen, because showsUsage() reads it.
        if (inside == pointed_) return;
        pointed_ = inside;
        animator().animate(usage_, showsUsage() ? 1 : 0, hoverMotion());
        followWidth();
    });
    connect(&animator(), &Animator::frame, this, &PlatformPill::followWidth);
}

void PlatformPill::followWidth() {
    // Frames that leave the rounded-up size alone stop here, so the rail is not laid out again for
    // nothing.
    if (sizeHint() == size()) return;
    setFixedSize(sizeHint());
    placeMeter();
    emit widthChanged();
}

// Without usage this is 0 whatever the animation holds, which keeps callers from reading an empty
// optional.
double PlatformPill::usageAmount() const { return pill_.usage ? usage_.value(now()) : 0; }

void PlatformPill::setPill(const RailPill& pill) {
    pill_ = pill;
    meter_->setUsage(pill.usage);
    meter_->setVisible(hasMeter());
    setText(pill.label);
    setAccessibleName(pill.label);
    setToolTip(pill.detail);
    // No widthChanged is sent here: the rail sets its pills in a loop and lays them out once
    // afterwards.
    setFixedSize(sizeHint());
    placeMeter();
    update();
}

void PlatformPill::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    meter_->setTrack(fadedBy(textColor(), 0.12));
    update();
}

void PlatformPill::placeMeter() {
    // Under the label row, both centred in the pill.
    const double row = QFontMetricsF(railLabelFont()).height();
    // Must match the top that paintContent works out for a pill with a meter. With a label row 12
    // high the block is 16.5, the top 5.25, and the meter lands at 19.5, rounded to 20.
    const double top = (kHeight - row - railStackSpacing - meterHeight) / 2;
    meter_->move(int(std::lround((width() - meterWidth) / 2)), int(std::lround(top + row + railStackSpacing)));
}

// Usage can have a text to show and still no meter, when usageFraction gives nothing to draw.
bool PlatformPill::hasMeter() const { return pill_.usage && usageFraction(*pill_.usage); }

bool PlatformPill::showsUsage() const { return pointed_ && pill_.usage; }

QString PlatformPill::countText() const { return pill_.count >= 1 ? QString::number(pill_.count) : QString(); }

QString PlatformPill::sideText() const {
    if (showsUsage()) return UsageStyle::shortText(*pill_.usage);
    return countText();
}

// The room after the label for the count, or for the usage text.
double PlatformPill::sideWidth(bool usage) const {
    // Asking for the usage width requires pill_.usage to be set; rowWidth checks that first.
    const QString text = usage ? UsageStyle::shortText(*pill_.usage) : countText();
    if (text.isEmpty()) return 0;
    return itemSpacing + QFontMetricsF(usage ? usageFont() : countFont()).horizontalAdvance(text);
}

QColor PlatformPill::textColor() const { return theme_.primaryText(); }

double PlatformPill::rowWidth() const {
    double row = QFontMetricsF(railLabelFont()).horizontalAdvance(pill_.label);
    if (pill_.agent) row += railDot + itemSpacing;
    const double count = sideWidth(false);
    // Slides from the count's width to the usage text's: from 10 to 30, an amount of 0.5 gives 20.
    // The amount is not clamped, so 1.1 gives 32 and the pill springs a little too wide.
    return row + (pill_.usage ? count + (sideWidth(true) - count) * usageAmount() : count);
}

QSize PlatformPill::sizeHint() const {
    double row = rowWidth();
    // A short label still leaves room for the meter, so such a pill is at least 27 + 2 * 9 = 45
    // wide.
    if (hasMeter()) row = std::max(row, meterWidth);
    return {int(std::ceil(row + 2 * railPillPadding)), int(std::ceil(kHeight))};
}

void PlatformPill::paintContent(QPainter& painter, double) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(0, 0, width(), kHeight);
    const bool dark = theme_.scheme == ColorScheme::dark;
    if (pill_.selected) {
        PopupCard::paintCapsule(painter, capsule, dark ? whiteAt(0.09) : blackAt(0.06));
        const QColor edge = pill_.agent ? agentTint(*pill_.agent) : textColor();
        PopupCard::strokeCapsule(painter, capsule, fadedBy(edge, 0.8), 1.2);
    }

    const bool meter = hasMeter();
    const QFontMetricsF label(railLabelFont());
    const double rowHeight = label.height();
    const double block = rowHeight + (meter ? railStackSpacing + meterHeight : 0);
    const double top = (kHeight - block) / 2;
    // Centres the row by its own width, not from the padding, since the meter may have made the
    // pill wider than the row.
    double x = (width() - rowWidth()) / 2;
    const double middle = top + rowHeight / 2;

    const double textOpacity = pill_.live ? 0.95 : 0.5;
    if (pill_.agent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fadedBy(agentTint(*pill_.agent), pill_.live ? 1 : 0.5));
        painter.drawEllipse(QRectF(x, middle - railDot / 2, railDot, railDot));
        x += railDot + itemSpacing;
    }
    painter.setFont(railLabelFont());
    painter.setPen(fadedBy(textColor(), textOpacity));
    const double labelWidth = label.horizontalAdvance(pill_.label);
    painter.drawText(QRectF(x, top, labelWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, pill_.label);
    x += labelWidth + itemSpacing;
    // The count gives way to the usage text, which grows in from 0.6 about its centre.
    const double usage = std::clamp(usageAmount(), 0.0, 1.0);
    if (const QString count = countText(); !count.isEmpty() && usage < 1) {
        painter.setFont(countFont());
        painter.setPen(fadedBy(dark ? whiteAt(0.5) : grey(0.1, 0.45), 1 - usage));
        painter.drawText(QRectF(x, top, width() - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, count);
    }
    if (pill_.usage && usage > 0) {
        const QString text = UsageStyle::shortText(*pill_.usage);
        const double textWidth = QFontMetricsF(usageFont()).horizontalAdvance(text);
        const QPointF centre(x + textWidth / 2, middle);
        // The scale takes the unclamped amount, so a spring at 1.1 shows the text at 1.04, while
        // the opacity stays within 0 and 1.
        const double scale = 0.6 + 0.4 * usageAmount();
        painter.save();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.setFont(usageFont());
        painter.setPen(fadedBy(usageColor(usageFraction(*pill_.usage)), usage));
        painter.drawText(QRectF(x, top, textWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.restore();
    }
}

PlatformRail::PlatformRail(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), clock_(clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&model_, &PopupModel::changed, this, &PlatformRail::refresh);
    // Builds the pills from the model as it stands, without waiting for its first change.
    refresh();
}

void PlatformRail::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    for (auto* pill : pills_) pill->setScheme(scheme);
    update();
}

void PlatformRail::refresh() {
    // The pill without an agent comes first, so the list is never empty.
    std::vector<RailPill> wanted{model_.railPill(std::nullopt)};
    for (Agent agent : model_.railAgents()) wanted.push_back(model_.railPill(agent));
    while (pills_.size() > wanted.size()) {
        delete pills_.back();
        pills_.pop_back();
    }
    while (pills_.size() < wanted.size()) {
        auto* pill = new PlatformPill(this, clock_);
        pill->setScheme(theme_.scheme);
        connect(pill, &PlatformPill::widthChanged, this, &PlatformRail::relayout);
        // A pill may stand for another agent after a refresh, so the agent is read at the click,
        // not captured here.
        connect(pill, &QAbstractButton::clicked, this, [this, pill] { model_.selectPlatform(pill->pill().agent); });
        // A child added to a parent already on screen stays hidden until it is shown.
        pill->show();
        pills_.push_back(pill);
    }
    for (size_t i = 0; i < wanted.size(); ++i) pills_[i]->setPill(wanted[i]);
    relayout();
}

QRectF PlatformRail::capsule() const { return QRectF(rect()).adjusted(margin, margin, -margin, -margin); }

void PlatformRail::relayout() {
    double width = 2 * inset;
    for (auto* pill : pills_) width += pill->width();
    // Three pills have two gaps, 3.6 in all; the max keeps an empty list from wrapping below zero.
    width += railSpacing * double(std::max<size_t>(pills_.size(), 1) - 1);
    const double railHeight = PlatformPill::kHeight + 2 * inset;
    // The rail keeps its centre as a pill widens under the pointer.
    const QPoint centre = geometry().center();
    const QSize size(int(std::ceil(width + 2 * margin)), int(std::ceil(railHeight + 2 * margin)));
    // Read before the resize, like the centre above. A rail not yet on screen keeps the position
    // it was given.
    const bool placed = this->size() != QSize(0, 0) && isVisible();
    setFixedSize(size);
    if (placed) move(centre - QPoint(size.width() / 2, size.height() / 2));
    double x = margin + inset;
    for (auto* pill : pills_) {
        // Rounds each position from the exact sum, so errors do not add up: 45 wide pills start at
        // 11.6, 58.4 and 105.2, placed at 12, 58 and 105.
        pill->move(int(std::lround(x)), int(std::lround(margin + inset)));
        x += pill->width() + railSpacing;
    }
    update();
}

void PlatformRail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = capsule();
    const bool dark = theme_.scheme == ColorScheme::dark;
    const QPainterPath shape = continuousCapsule(box);
    // The shadow goes first, so the fill covers what falls inside the capsule and the rest shows
    // in the margin.
    paintBlurredShadow(p, shape, fadedBy(theme_.shadowColor(), 0.4), 4.5, {0, 1.8});
    p.fillPath(shape, dark ? grey(0.2) : whiteAt(1));
    PopupCard::strokeCapsule(p, box, theme_.cardBorder(), 1);
}

}  // namespace quillaro::app
