/*
 * Two animated amounts, the knob's position and how far it is held, determine the moving parts of
 * the drawing. Changes of the checked state arrive through toggled, which animates the position
 * and updates the accessible description. The mouse handlers drive only the held amount and leave
 * toggling to QAbstractButton. knobRect combines both amounts into the circle that paintEvent
 * draws.
 */
#include "app/kit/qv_switch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kWidth = 28, kSwitchHeight = 16;
constexpr double kKnobFrame = 15, kHeldKnobFrame = 18, kInset = 2;

QString valueText(bool on) { return on ? QStringLiteral("On") : QStringLiteral("Off"); }

}  // namespace

QVSwitch::QVSwitch(bool on, QWidget* parent, const quillaro::Clock* clock)
    : QAbstractButton(parent), animator_(this, clock), position_(on ? 1 : 0) {
    setCheckable(true);
    // Set before toggled is connected, so the switch starts at rest in its first state, with
    // position_ already at the matching end.
    setChecked(on);
    setFixedSize(int(kWidth), int(kSwitchHeight));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(valueText(on));
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        animator_.animate(position_, checked ? 1 : 0, Motion::snappy);
        setAccessibleDescription(valueText(checked));
    });
}

void QVSwitch::setHeld(bool held) {
    // Looks at the target, so a release without a counted press starts no animation.
    if (held == this->held()) return;
    animator_.animate(held_, held ? 1 : 0, held ? Animation::easeOut(0.1) : Motion::snappy);
}

void QVSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) setHeld(true);
    QAbstractButton::mousePressEvent(event);
}

void QVSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // The press ends with the release, wherever the pointer is by then.
    if (event->button() == Qt::LeftButton) setHeld(false);
    QAbstractButton::mouseReleaseEvent(event);
}

bool QVSwitch::hitButton(const QPoint& pos) const {
    // Clicks count only inside the capsule: the point (0, 0) lies in the widget's rectangle but
    // beyond the rounded end.
    const QPainterPath capsule = continuousRoundedRect(QRectF(0, 0, kWidth, kSwitchHeight), kSwitchHeight / 2);
    return capsule.contains(QPointF(pos));
}

QRectF QVSwitch::knobRect() const {
    const double now = animator_.now();
    // The frame sets the knob's travel, and its height, capped by the track, sets the diameter. At
    // rest the frame is 15, the diameter 15 - 4 = 11 and the centre runs from 7.5 to 20.5. Held,
    // the frame is 18, the diameter 16 - 4 = 12 and the centre runs from 9 to 19.
    const double frame = kKnobFrame + (kHeldKnobFrame - kKnobFrame) * held_.value(now);
    const double diameter = std::min(frame, kSwitchHeight) - 2 * kInset;
    const double leading = frame / 2, trailing = kWidth - frame / 2;
    const double x = leading + (trailing - leading) * position_.value(now);
    return {x - diameter / 2, kSwitchHeight / 2 - diameter / 2, diameter, diameter};
}

void QVSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(Palette::disabledOpacity);
    p.setPen(Qt::NoPen);
    // The track's colour follows the knob's position, so the two change together.
    p.setBrush(mixColors(QColor(255, 255, 255, 36), Palette::green(), position_.value(animator_.now())));
    p.drawPath(continuousRoundedRect(QRectF(0, 0, kWidth, kSwitchHeight), kSwitchHeight / 2));

    const QRectF knob = knobRect();
    // A soft shadow, 1 px of blur, half a pixel down.
    const QPointF shadowCentre = knob.center() + QPointF(0, 0.5);
    const double r = knob.width() / 2;
    // For an 11 px knob r is 5.5: the shadow is even out to 4.5, then fades to nothing at 6.5,
    // half of that fade lying under the knob's edge.
    QRadialGradient shadow(shadowCentre, r + 1);
    shadow.setColorAt((r - 1) / (r + 1), QColor(0, 0, 0, 64));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(shadowCentre, r + 1, r + 1);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

}  // namespace quillaro::app
