/*
 * Draws a status as a dot and a word, and fades the dot in a loop while the status is working.
 * showEvent notes when the pulse starts, updateMotion runs or stops the animator from that start,
 * the status and the reduce-motion gate, and paintEvent takes the strength of the moment from
 * dotOpacity.
 */
#include "app/kit/status_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"

namespace quillaro::app {

using quillaro::app::SessionStatus;

namespace {

constexpr double kDot = 6;
constexpr double kLabelGap = 5;
constexpr double kHalfCycle = 0.9;

QFont wordFont() { return uiFont(10.5, QFont::Medium); }

}  // namespace

double statusPulseOpacity(double elapsed) {
    // Time is folded into one cycle of 1.8 s whose second half runs backwards: 3.0 s falls at 1.2
    // s in the cycle, which counts as 0.6 s into the fade. A negative time counts as the start.
    const double cycle = std::fmod(std::max(elapsed, 0.0), 2 * kHalfCycle);
    const double there = cycle < kHalfCycle ? cycle : 2 * kHalfCycle - cycle;
    return 1 - 0.65 * Animation::easeInOut(kHalfCycle).progress(there);
}

StatusLabel::StatusLabel(SessionStatus status, QWidget* parent) : StatusLabel(status, Sources{}, parent) {}

// A null gate is replaced by the shared one here, so the other methods use gate_ unchecked. The
// label does not own the gate: one passed in has to outlive it.
StatusLabel::StatusLabel(SessionStatus status, Sources sources, QWidget* parent)
    : QWidget(parent),
      status_(status),
      gate_(sources.gate ? sources.gate : &MotionGate::shared()),
      animator_(this, sources.clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(gate_, &MotionGate::reduceMotionChanged, this, [this] { updateMotion(); });
}

QColor StatusLabel::colorOf(SessionStatus status) {
    switch (status) {
    case SessionStatus::working: {
        QColor c = Palette::text();
        c.setAlphaF(0.75f);
        return c;
    }
    case SessionStatus::needsPermission:
        return Palette::amber();
    case SessionStatus::waitingReply:
        return Palette::blue();
    case SessionStatus::finished:
        return Palette::green();
    case SessionStatus::error:
        return Palette::red();
    case SessionStatus::idle:
    case SessionStatus::ended:
        break;
    }
    return Palette::muted();
}

void StatusLabel::setStatus(SessionStatus status) {
    if (status == status_) return;
    status_ = status;
    // The words differ in width, so a new status changes the size hint too.
    updateGeometry();
    updateMotion();
    update();
}

void StatusLabel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pulse begins when the dot comes on screen, and only then.
    pulseStart_.reset();
    // The start has to be set before updateMotion, which keeps the animator still without one.
    if (status_ == SessionStatus::working && !gate_->reduceMotion()) pulseStart_ = animator_.now();
    updateMotion();
}

void StatusLabel::updateMotion() {
    const bool pulse = pulseStart_ && status_ == SessionStatus::working && !gate_->reduceMotion();
    animator_.setSteady(pulse);
    // With the pulse off, dotOpacity gives 1, and this repaint clears away a half-faded dot.
    if (!pulse) update();
}

double StatusLabel::dotOpacity() const {
    // These are the conditions of updateMotion turned round; the two have to agree, or the dot
    // would freeze part-way through a fade.
    if (status_ != SessionStatus::working || !pulseStart_ || gate_->reduceMotion()) return 1;
    return statusPulseOpacity(animator_.now() - *pulseStart_);
}

QSize StatusLabel::sizeHint() const {
    const QFontMetricsF metrics(wordFont());
    const double width = kDot + kLabelGap + metrics.horizontalAdvance(quillaro::app::statusLabel(status_));
    return {int(std::ceil(width)), int(std::ceil(std::max(kDot, metrics.height())))};
}

void StatusLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = colorOf(status_);
    const double middle = height() / 2.0;
    QColor dot = color;
    // The pulse multiplies the colour's own alpha instead of replacing it: a working dot at 0.75
    // goes down to about 0.26, while the word stays at 0.75.
    dot.setAlphaF(float(color.alphaF() * dotOpacity()));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QRectF(0, middle - kDot / 2, kDot, kDot));
    p.setFont(wordFont());
    p.setPen(color);
    p.drawText(QRectF(kDot + kLabelGap, 0, width() - kDot - kLabelGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
               quillaro::app::statusLabel(status_));
}

}  // namespace quillaro::app
