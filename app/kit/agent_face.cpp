/*
 * Draws a face from its status, tint, size and the time alone, in the static paint, and wraps that
 * in a widget that supplies the clock. Setters store the new value and ask for a repaint; a change
 * of status or of reduce motion also goes through updateMotion, which turns the steady animation
 * on or off. No pose is kept between frames, so a repaint at any moment gives the right picture.
 */
#include "app/kit/agent_face.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/look/continuous_corners.h"
#include "app/look/motion_gate.h"

namespace quillaro::app {

using quillaro::app::SessionStatus;

namespace {

// Seconds from 1970 to 2001-01-01 00:00 UTC, the faces' time origin.
constexpr double kReferenceDate = 978307200;
constexpr int kFrameInterval = 1000 / 30;

// These are the statuses for which paint() uses the time; one that used it there but was missing
// here would not be animated.
bool moves(SessionStatus status) {
    return status == SessionStatus::working || status == SessionStatus::needsPermission;
}

QPen eyePen(const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// The scale k changes width and height but not the corner radius. At w = 100 and k = 1 the pill is
// 13 by 30 with radius 6.5, half its width.
void pillEye(QPainter& p, const QColor& tint, double w, double x, double c, double k, double dy) {
    const double width = k * 0.13 * w, height = k * 0.3 * w, radius = 0.065 * w;
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawPath(continuousRoundedRect(QRectF(x - width / 2, c + dy - height / 2, width, height), radius));
}

}  // namespace

AgentFace::AgentFace(QColor tint, SessionStatus status, double size, QWidget* parent)
    : AgentFace(tint, status, size, Sources{}, parent) {}

// The clock and gate are kept as plain pointers, so those passed in must outlive the face.
AgentFace::AgentFace(QColor tint, SessionStatus status, double size, Sources sources, QWidget* parent)
    : QWidget(parent),
      tint_(tint),
      status_(status),
      size_(size),
      clock_(sources.clock ? sources.clock : &quillaro::SystemClock::shared()),
      gate_(sources.gate ? sources.gate : &MotionGate::shared()),
      animator_(this, nullptr, kFrameInterval) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A fractional size is rounded up for the widget only: 22.5 gives a 23-pixel widget with a
    // face drawn 22.5 across.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAccessibleName(quillaro::app::statusLabel(status));
    // A face stopped by reduce motion must also be redrawn, or it could stay in the middle of a
    // sway.
    connect(gate_, &MotionGate::reduceMotionChanged, this, [this] {
        updateMotion();
        update();
    });
    updateMotion();
}

void AgentFace::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void AgentFace::setStatus(SessionStatus status) {
    if (status == status_) return;
    status_ = status;
    setAccessibleName(quillaro::app::statusLabel(status));
    updateMotion();
    update();  // a still face redraws once for its new status
}

bool AgentFace::reduceMotion() const { return gate_->reduceMotion(); }

void AgentFace::updateMotion() { animator_.setSteady(moves(status_) && !reduceMotion()); }

void AgentFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size_, tint_, status_, reduceMotion(), clock_->now() - kReferenceDate);
}

void AgentFace::paint(QPainter& p, double w, const QColor& tint, SessionStatus status, bool reduceMotion, double t) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double c = 0.5 * w;
    const double e = 0.13 * w;

    const QPainterPath tile = continuousRoundedRect(QRectF(0, 0, w, w), 0.32 * w);
    p.fillPath(tile, QColor::fromRgbF(0.17f, 0.17f, 0.17f));
    p.strokePath(tile, QPen(QColor(255, 255, 255, 20), 1));

    // The sway reaches 6 pixels to either side at w = 100 and repeats about every 3.9 s.
    const double sway = status == SessionStatus::working && !reduceMotion ? 0.06 * w * std::sin(1.6 * t) : 0;
    for (int d : {-1, 1}) {
        const double x = c + d * 0.215 * w + sway;
        switch (status) {
        case SessionStatus::working:
            pillEye(p, tint, w, x, c, 1, 0);
            break;
        case SessionStatus::needsPermission:
            // Swells between 1.09 and 1.21 times the normal size, about every 1.6 s; reduce motion
            // holds the middle.
            pillEye(p, tint, w, x, c, reduceMotion ? 1.15 : 1.15 + 0.06 * std::sin(4 * t), 0);
            break;
        case SessionStatus::waitingReply:
            pillEye(p, tint, w, x, c, 1, d * 0.03 * w);
            // y grows downwards, so the left eye (d = -1) sits higher and the right one lower.
            break;
        case SessionStatus::finished: {
            QPainterPath arc;
            arc.moveTo(x - e, c + 0.4 * e);
            // The control point is not on the curve: the arc itself peaks at c - 0.45e, above ends
            // at c + 0.4e.
            arc.quadTo(x, c - 1.3 * e, x + e, c + 0.4 * e);
            p.strokePath(arc, eyePen(tint, 0.8 * e));
            break;
        }
        case SessionStatus::idle:
        case SessionStatus::ended: {
            QColor faint = tint;
            // Scales the tint's own alpha, so a translucent tint gets fainter still.
            faint.setAlphaF(faint.alphaF() * 0.7f);
            p.setPen(eyePen(faint, 0.6 * e));
            p.drawLine(QPointF(x - e, c + 1), QPointF(x + e, c + 1));
            break;
        }
        case SessionStatus::error:
            p.setPen(eyePen(tint, 0.6 * e));
            p.drawLine(QPointF(x - 0.8 * e, c - 0.8 * e), QPointF(x + 0.8 * e, c + 0.8 * e));
            p.drawLine(QPointF(x + 0.8 * e, c - 0.8 * e), QPointF(x - 0.8 * e, c + 0.8 * e));
            break;
        }
    }
    p.restore();
}

}  // namespace quillaro::app
