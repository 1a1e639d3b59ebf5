#include "app/popup/platform_rail.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/hover_tracker.h"
#include "app/look/alpha_blur.h"
#include "app/look/fonts.h"
#include "app/popup/popup_card_look.h"
#include "app/popup/usage_style.h"

using namespace quillaro::app;

namespace {

constexpr double pillPadding = 9;
constexpr double itemSpacing = 4.5;
constexpr double dot = 5.4;
constexpr double stackSpacing = 2.25;
constexpr double meterWidth = 27;
constexpr double meterHeight = 2.25;
constexpr double railSpacing = 1.8;
constexpr double inset = 3.6;

QFont labelFont() { return uiFont(9.45, QFont::DemiBold); }
QFont countFont() { return uiFont(9, QFont::Medium); }
QFont usageFont() { return uiFont(9, QFont::Bold); }

}  // namespace

PlatformPill::PlatformPill(QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(0.94, 0, parent, clock), meter_(new UsageMeter(meterHeight, this, clock)) {
    setCursor(Qt::PointingHandCursor);
    meter_->setFixedSize(int(meterWidth), int(std::ceil(meterHeight)));
    meter_->hide();
    onHoverAlways(this, [this](bool inside) {
        if (inside == pointed_) return;
        pointed_ = inside;
        setFixedSize(sizeHint());
        placeMeter();
        emit widthChanged();
        update();
    });
}

void PlatformPill::setPill(const RailPill& pill) {
    pill_ = pill;
    meter_->setUsage(pill.usage);
    meter_->setVisible(hasMeter());
    setText(pill.label);
    setAccessibleName(pill.label);
    setToolTip(pill.detail);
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
    const double row = QFontMetricsF(labelFont()).height();
    const double top = (kHeight - row - stackSpacing - meterHeight) / 2;
    meter_->move(int(std::lround((width() - meterWidth) / 2)), int(std::lround(top + row + stackSpacing)));
}

bool PlatformPill::hasMeter() const { return pill_.usage && usageFraction(*pill_.usage); }

bool PlatformPill::showsUsage() const { return pointed_ && pill_.usage; }

QString PlatformPill::sideText() const {
    if (showsUsage()) return UsageStyle::shortText(*pill_.usage);
    if (pill_.count >= 1) return QString::number(pill_.count);
    return {};
}

QColor PlatformPill::textColor() const { return theme_.primaryText(); }

QSize PlatformPill::sizeHint() const {
    double row = QFontMetricsF(labelFont()).horizontalAdvance(pill_.label);
    if (pill_.agent) row += dot + itemSpacing;
    if (const QString side = sideText(); !side.isEmpty())
        row += itemSpacing + QFontMetricsF(showsUsage() ? usageFont() : countFont()).horizontalAdvance(side);
    if (hasMeter()) row = std::max(row, meterWidth);
    return {int(std::ceil(row + 2 * pillPadding)), int(std::ceil(kHeight))};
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
    const QFontMetricsF label(labelFont());
    const QString side = sideText();
    const QFont sideFont = showsUsage() ? usageFont() : countFont();
    double rowWidth = label.horizontalAdvance(pill_.label) + (pill_.agent ? dot + itemSpacing : 0);
    if (!side.isEmpty()) rowWidth += itemSpacing + QFontMetricsF(sideFont).horizontalAdvance(side);
    const double rowHeight = label.height();
    const double block = rowHeight + (meter ? stackSpacing + meterHeight : 0);
    const double top = (kHeight - block) / 2;
    double x = (width() - rowWidth) / 2;
    const double middle = top + rowHeight / 2;

    const double textOpacity = pill_.live ? 0.95 : 0.5;
    if (pill_.agent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fadedBy(agentTint(*pill_.agent), pill_.live ? 1 : 0.5));
        painter.drawEllipse(QRectF(x, middle - dot / 2, dot, dot));
        x += dot + itemSpacing;
    }
    painter.setFont(labelFont());
    painter.setPen(fadedBy(textColor(), textOpacity));
    const double labelWidth = label.horizontalAdvance(pill_.label);
    painter.drawText(QRectF(x, top, labelWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, pill_.label);
    x += labelWidth + itemSpacing;
    if (!side.isEmpty()) {
        QColor ink = dark ? whiteAt(0.5) : grey(0.1, 0.45);
        if (showsUsage()) ink = usageColor(usageFraction(*pill_.usage));
        painter.setFont(sideFont);
        painter.setPen(ink);
        painter.drawText(QRectF(x, top, width() - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, side);
    }
}

PlatformRail::PlatformRail(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), clock_(clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&model_, &PopupModel::changed, this, &PlatformRail::refresh);
    refresh();
}

void PlatformRail::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    for (auto* pill : pills_) pill->setScheme(scheme);
    update();
}

void PlatformRail::refresh() {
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
        connect(pill, &QAbstractButton::clicked, this, [this, pill] { model_.selectPlatform(pill->pill().agent); });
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
    width += railSpacing * double(std::max<size_t>(pills_.size(), 1) - 1);
    const double railHeight = PlatformPill::kHeight + 2 * inset;
    // The rail keeps its centre as a pill widens under the pointer.
    const QPoint centre = geometry().center();
    const QSize size(int(std::ceil(width + 2 * margin)), int(std::ceil(railHeight + 2 * margin)));
    const bool placed = this->size() != QSize(0, 0) && isVisible();
    setFixedSize(size);
    if (placed) move(centre - QPoint(size.width() / 2, size.height() / 2));
    double x = margin + inset;
    for (auto* pill : pills_) {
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
    QPainterPath shape;
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    paintBlurredShadow(p, shape, fadedBy(theme_.shadowColor(), 0.4), 4.5, {0, 1.8});
    p.fillPath(shape, dark ? grey(0.2) : whiteAt(1));
    PopupCard::strokeCapsule(p, box, theme_.cardBorder(), 1);
}
