/*
 * Keeps the latest usage record and paints it as a bar whose length is the product of two animated
 * values: share_, which setUsage sends to each new figure, and grown_, which the first showEvent
 * sends to 1. The colour comes from the record's fraction, not the moving length, so it changes at
 * once while the length is still on its way.
 */
#include "app/kit/usage_meter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/look/continuous_corners.h"
#include "app/look/palette.h"

namespace quillaro::app {
namespace {

constexpr double kRedFrom = 0.85;
constexpr double kAmberFrom = 0.6;

void capsule(QPainter& painter, const QRectF& box, const QColor& color) {
    const QPainterPath path = continuousCapsule(box);
    painter.fillPath(path, color);
}

}  // namespace

std::optional<double> usageFraction(const PlatformUsage& usage) {
    // Figures the readers could not make sense of say nothing.
    const auto fraction = usage.fraction();
    // A NaN would fail each colour comparison and pass for green, so it is turned into no figure
    // here.
    if (!fraction || !std::isfinite(*fraction)) return std::nullopt;
    return fraction;
}

QColor usageColor(std::optional<double> fraction) {
    if (fraction && *fraction >= kRedFrom) return Palette::red();
    if (fraction && *fraction >= kAmberFrom) return Palette::amber();
    return Palette::green();
}

UsageMeter::UsageMeter(double height, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), height_(height), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize UsageMeter::sizeHint() const { return {27, int(std::ceil(height_))}; }

void UsageMeter::setUsage(std::optional<PlatformUsage> usage) {
    usage_ = std::move(usage);
    const auto fraction = usage_ ? usageFraction(*usage_) : std::nullopt;
    const double target = fraction ? share(*fraction) : 0;
    // An unchanged target leaves a spring under way alone; 1.2 and 1.5 both clamp to 1.
    if (target != share_.target()) animator_.animate(share_, target, refill);
    // The repaint is needed even with the same target: going from no figure to 0 keeps the target
    // at 0, but the dot has to appear.
    update();
}

void UsageMeter::setTrack(const QColor& track) {
    track_ = track;
    update();
}

double UsageMeter::fillWidth(double width, double height, double share) { return std::max(width * share, height); }

void UsageMeter::paint(QPainter& painter, const QRectF& box, std::optional<double> fraction, double shown,
                       const QColor& track) {
    capsule(painter, box, track);
    if (!fraction) return;
    QRectF fill = box;
    fill.setWidth(fillWidth(box.width(), box.height(), std::max(shown, 0.0)));
    capsule(painter, fill, usageColor(fraction));
}

void UsageMeter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The grow-in belongs to the first show; hiding and showing again keeps the bar at its length.
    if (grew_) return;
    grew_ = true;
    animator_.animate(grown_, 1, growIn.delayed(growDelay));
}

void UsageMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double now = animator_.now();
    const auto fraction = usage_ ? usageFraction(*usage_) : std::nullopt;
    const QRectF box(0, (height() - height_) / 2, width(), height_);
    // Both values are read at one moment: a share of 0.5 with the grow-in at 0.4 shows 0.2 of the
    // bar.
    paint(painter, box, fraction, share_.value(now) * grown_.value(now), track_);
}

}  // namespace quillaro::app
