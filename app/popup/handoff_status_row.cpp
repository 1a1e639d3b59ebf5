/*
 * Paints the bar's line for a running hand-off: a title that slides when it changes, a subtitle,
 * and at the right an indicator chosen by the phase. refresh() copies what painting needs out of
 * the model and starts an animation where a target has moved; paintEvent() then works from those
 * copies and the animator's time alone. It therefore has to be called after each model change.
 * Both painters measure with indicatorWidth(), which keeps the titles clear of the indicator.
 */
#include "app/popup/handoff_status_row.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/handoff_motion.h"
#include "app/popup/handoff_texts.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app {
namespace {

using Phase = HandoffModel::Phase;

constexpr double kStatusPadding = 14.4;
constexpr double kSlot = 28.8;  // the bar's mascot slot, left clear
constexpr double kSlotGap = 10.8;
constexpr double kLineGap = 0.9;
constexpr double kTitleTravel = 8;
constexpr double kDot = 5.4;
constexpr double kDotGap = 3.6;
constexpr double kDotGrowth = 0.25;  // the current stage's dot
constexpr double kSpinnerGap = 9;
constexpr double kHintPadding = 7.2;
constexpr double kHintHeight = 19.8;
constexpr double kCheck = 19.8;
constexpr double kIndicatorGap = 5.4;  // at least, between the titles and the indicator
constexpr double kCheckFrom = 0.3;
const Animation kTitleChange = Animation::spring(0.38, 0.85);
const Animation kStageChange = Animation::spring(0.3, 0.6);
const Animation kCheckChange = Animation::spring(0.35, 0.7);

QFont statusTitleFont() { return uiFont(13.5, QFont::DemiBold); }
QFont subtitleFont() { return uiFont(9.45); }
QFont hintFont() { return uiFont(9.45, QFont::Medium); }

// The pen straddles its path, so the radius is reduced by half a line: (14.4 - 2.2) / 2 = 6.1 puts
// the outer edge at 7.2, half the spinner's size. drawArc counts in sixteenths of a degree and
// takes a negative span as clockwise, hence 0.72 * 360 * 16, rounded to 4147.
void paintSpinner(QPainter& p, QPointF centre, const QColor& tint, double angle) {
    const double r = (HandoffMotion::spinnerSize - HandoffMotion::spinnerLine) / 2;
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.setPen(QPen(tint, HandoffMotion::spinnerLine, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Clockwise from three o'clock, as the turn itself goes.
    p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 0, -int(std::lround(HandoffMotion::spinnerArc * 360 * 16)));
    p.restore();
}

}  // namespace

HandoffStatusRow::HandoffStatusRow(const HandoffModel& model, QWidget* parent, const Clock* clock)
    : QWidget(parent), model_(model), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Widget sizes are whole numbers; rounding up keeps the bar's last fraction from being cut
    // off.
    resize(int(std::ceil(SpotlightLayout::bar.width())), int(std::ceil(SpotlightLayout::bar.height())));
    refresh();
}

void HandoffStatusRow::setScheme(ColorScheme scheme) {
    theme_.scheme = scheme;
    update();
}

bool HandoffStatusRow::spinning() const { return model_.phase() == Phase::gathering; }

QColor HandoffStatusRow::tint() const { return tint_.value_or(theme_.primaryText()); }

void HandoffStatusRow::refresh() {
    // Only the steady frames stop here. The copied phase, titles and tint stay, so the row still
    // has its last content to paint while its layer fades out.
    if (model_.phase() == Phase::off) {
        animator_.setSteady(false);
        return;
    }
    // A new hand-off starts from its own title, not from the last one's.
    if (phase_ == Phase::off) title_.clear();
    phase_ = model_.phase();
    // The stage is held twice: this whole number colours the dots at once, while the animated
    // stage_ moves their growth along.
    stageShown_ = model_.stage();
    tint_ = model_.session() ? std::optional(model_.session()->tint) : std::nullopt;
    const QString title = HandoffTexts::title(model_);
    // With no earlier title there is nothing to slide away, so the new one stands in place at
    // once.
    if (title_.isEmpty()) {
        title_ = title;
        leaving_.clear();
        animator_.set(change_, 1);
    } else if (title != title_) {
        // The old title has to be saved before it is overwritten. A change in the middle of a
        // slide starts over from 0, and the title that was still leaving is dropped.
        leaving_ = title_;
        title_ = title;
        animator_.set(change_, 0);
        animator_.animate(change_, 1, kTitleChange);
    }
    subtitle_ = HandoffTexts::subtitle(model_);
    // Compared with the target, not the current value: refresh() runs on many unrelated changes,
    // and this keeps them from restarting a spring that is already on its way.
    if (model_.stage() != stage_.target()) animator_.animate(stage_, model_.stage(), kStageChange);
    const double copied = model_.phase() == Phase::copied ? 1 : 0;
    if (copied != check_.target()) animator_.animate(check_, copied, kCheckChange);
    // The spinner's angle comes from the clock and not from an AnimatedValue, so the animator has
    // to be told separately while it turns.
    animator_.setSteady(spinning());
    update();
}

void HandoffStatusRow::paintEvent(QPaintEvent*) {
    if (phase_ == Phase::off) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read once, so that both halves of the row show the same moment.
    const double now = animator_.now();
    paintTitles(p, now);
    paintIndicator(p, now);
}

void HandoffStatusRow::paintTitles(QPainter& p, double now) {
    const double x = kStatusPadding + kSlot + kSlotGap;
    // The right edge follows the phase's indicator, so a long title is elided sooner beside a wide
    // hint than beside the check.
    const double right = width() - kStatusPadding - indicatorWidth() - kIndicatorGap;
    const QFontMetricsF titleMetrics(statusTitleFont()), subtitleMetrics(subtitleFont());
    const double block = titleMetrics.height() + kLineGap + subtitleMetrics.height();
    const double top = (height() - block) / 2;
    // A spring can overshoot; unclamped, the new title would slide past its place and the old one
    // get a negative opacity.
    const double k = std::clamp(change_.value(now), 0.0, 1.0);

    // The titles stay inside their line, cut off at its edges.
    p.save();
    p.setClipRect(QRectF(x, top, right - x, titleMetrics.height()));
    p.setFont(statusTitleFont());
    const auto line = [&](const QString& text, double offset, double opacity) {
        if (text.isEmpty() || opacity <= 0) return;
        p.setOpacity(opacity);
        p.setPen(theme_.primaryText());
        p.drawText(QRectF(x, top + offset, right - x, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(text, Qt::ElideRight, right - x));
    };
    // Both titles move upwards together. At k = 0.25 the old one is 2 above its place at opacity
    // 0.75, the new one 6 below at 0.25.
    line(leaving_, -kTitleTravel * k, 1 - k);
    line(title_, kTitleTravel * (1 - k), k);
    // Also takes back the clip and the opacity, without which the subtitle below would be cut off
    // or faded.
    p.restore();

    p.setFont(subtitleFont());
    p.setPen(theme_.secondaryText());
    const QRectF below(x, top + titleMetrics.height() + kLineGap, right - x, subtitleMetrics.height());
    p.drawText(below, Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitle_, Qt::ElideRight, right - x));
}

// Follows the copied phase_, as the painting does. While gathering it is 16.2 + 7.2 + 9 + 14.4 =
// 46.8, with the dots at their resting size; a grown dot reaches 0.675 into the space on either
// side.
double HandoffStatusRow::indicatorWidth() const {
    switch (phase_) {
        case Phase::off: return 0;
        case Phase::gathering: return 3 * kDot + 2 * kDotGap + kSpinnerGap + HandoffMotion::spinnerSize;
        case Phase::ready:
            return QFontMetricsF(hintFont()).horizontalAdvance(HandoffTexts::readyHint) + 2 * kHintPadding;
        case Phase::copied: return kCheck;
    }
    return 0;
}

void HandoffStatusRow::paintIndicator(QPainter& p, double now) {
    const double right = width() - kStatusPadding;
    const double cy = height() / 2.0;
    switch (phase_) {
        case Phase::off: return;
        case Phase::gathering: {
            const QPointF spinner(right - HandoffMotion::spinnerSize / 2, cy);
            paintSpinner(p, spinner, tint(), HandoffMotion::spinnerAngle(now));
            const double place = stage_.value(now);
            double x = right - indicatorWidth();
            for (int i = 0; i < 3; ++i) {
                // Growth falls off with the distance from the moving place: half way from stage 0
                // to 1, the first two dots are both 12.5% larger. Each dot grows about its own
                // centre and x advances by the resting size, so its neighbours stay put.
                const double grow = 1 + kDotGrowth * std::max(0.0, 1 - std::abs(place - i));
                const double d = kDot * grow;
                p.setPen(Qt::NoPen);
                p.setBrush(i <= stageShown_ ? tint() : theme_.controlFill());
                p.drawEllipse(QPointF(x + kDot / 2, cy), d / 2, d / 2);
                x += kDot + kDotGap;
            }
            return;
        }
        case Phase::ready: {
            const double w = indicatorWidth();
            const QRectF capsule(right - w, cy - kHintHeight / 2, w, kHintHeight);
            // A radius of half the height rounds the ends fully.
            const QPainterPath path = continuousRoundedRect(capsule, kHintHeight / 2);
            p.fillPath(path, theme_.controlFill());
            p.setFont(hintFont());
            p.setPen(theme_.secondaryText());
            p.drawText(capsule, Qt::AlignCenter, HandoffTexts::readyHint);
            return;
        }
        case Phase::copied: {
            // The check grows from 0.3 of its size, 5.94, to the full 19.8 about a fixed centre.
            // Clamping keeps the spring's overshoot from making it larger than the width set aside
            // for it.
            const double k = std::clamp(check_.value(now), 0.0, 1.0);
            const double side = kCheck * (kCheckFrom + (1 - kCheckFrom) * k);
            // Not restored afterwards, so the indicator has to remain the last thing paintEvent()
            // draws.
            p.setOpacity(k);
            IconSet::paint(p, QStringLiteral("checkmark.circle.fill"),
                           QRectF(right - kCheck / 2 - side / 2, cy - side / 2, side, side), side, Palette::green());
            return;
        }
    }
}

}  // namespace quillaro::app
