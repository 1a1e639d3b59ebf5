/*
 * Draws a caret that stays solid for a moment after each restart and then blinks in a fixed cycle.
 * The look depends only on the time since the restart, so a late or missed timer shifts no later
 * blink. A single-shot timer picks the next moment worth painting: frame by frame during a fade,
 * one long sleep otherwise, and none while the view is hidden.
 */
#include "app/kit/caret_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/monotonic_clock.h"
#include "app/look/continuous_corners.h"

namespace quillaro::app {

namespace {

constexpr double kSolidDelay = 0.55;
constexpr double kCycle = 1.1;

// Opacity over one cycle, as fractions of it: solid, fade out, gone, fade in.
struct Key {
    double at;
    double opacity;
};
constexpr Key kKeys[] = {{0, 1}, {0.52, 1}, {0.62, 0}, {0.9, 0}, {1, 1}};

// Meant for times from kSolidDelay on: 1.1 seconds gives (1.1 - 0.55) / 1.1 = 0.5.
double cyclePhase(double elapsed) { return std::fmod(elapsed - kSolidDelay, kCycle) / kCycle; }

}  // namespace

double caretOpacity(double elapsed) {
    if (elapsed < kSolidDelay) return 1;
    const double phase = cyclePhase(elapsed);
    for (size_t i = 1; i < std::size(kKeys); ++i) {
        if (phase <= kKeys[i].at) {
            // Linear between two keys: phase 0.57 lies halfway from 0.52 to 0.62, so the opacity
            // is 0.5.
            const Key a = kKeys[i - 1], b = kKeys[i];
            return a.opacity + (b.opacity - a.opacity) * (phase - a.at) / (b.at - a.at);
        }
    }
    return 1;
}

CaretView::CaretView(QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), clock_(clock ? clock : &MonotonicClock::shared()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        update();
        scheduleNextFrame();
    });
    hide();
}

void CaretView::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void CaretView::restartBlink() {
    restartedAt_ = clock_->now();
    update();
    scheduleNextFrame();
}

void CaretView::scheduleNextFrame() {
    if (!isVisible()) {
        timer_.stop();
        return;
    }
    const double elapsed = clock_->now() - restartedAt_;
    double wait;
    if (elapsed < kSolidDelay) {
        // The cycle opens solid too, so the first fade starts 0.55 + 0.52 × 1.1 = 1.122 seconds
        // after the restart.
        wait = kSolidDelay - elapsed + kKeys[1].at * kCycle;
    } else {
        const double phase = cyclePhase(elapsed);
        const bool fading = (phase > kKeys[1].at && phase < kKeys[2].at) || phase > kKeys[3].at;
        if (fading) {
            wait = 1.0 / 60;
        } else {
            // Sleep through a steady phase to the start of the next fade.
            const double next = phase <= kKeys[1].at ? kKeys[1].at : kKeys[3].at;
            wait = (next - phase) * kCycle;
        }
    }
    // Rounded up so as not to wake just short of the fade. Exactly on a key the wait is 0, and the
    // minimum of 1 ms moves time past it.
    timer_.start(std::max(1, int(std::ceil(wait * 1000))));
}

void CaretView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor c = color_;
    c.setAlphaF(float(c.alphaF() * opacity()));
    p.setBrush(c);
    p.drawPath(continuousRoundedRect(QRectF(rect()), 1));
}

void CaretView::showEvent(QShowEvent*) { scheduleNextFrame(); }

void CaretView::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace quillaro::app
