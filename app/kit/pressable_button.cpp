/*
 * Pointer tracking and the button's pressed and released signals drive two animated amounts, which
 * paintEvent reads at one shared moment. Both the tracker and recheckHover go through setHovering,
 * which ignores a state already being aimed for. The press effect wraps the subclass's
 * paintContent and so acts on everything it draws.
 */
#include "app/kit/pressable_button.h"

#include <QCursor>
#include <QPainter>

#include "app/kit/hover_tracker.h"

namespace quillaro::app {

PressableButton::PressableButton(double pressScale, double hoverFade, QWidget* parent, const quillaro::Clock* clock)
    : QAbstractButton(parent), animator_(this, clock), press_(pressScale), hoverFade_(hoverFade) {
    setAttribute(Qt::WA_TranslucentBackground);
    onHoverAlways(this, [this](bool inside) { setHovering(inside); });
    connect(this, &QAbstractButton::pressed, this, [this] { press_.setPressed(true, animator_); });
    connect(this, &QAbstractButton::released, this, [this] { press_.setPressed(false, animator_); });
}

void PressableButton::recheckHover() { setHovering(isVisible() && rect().contains(mapFromGlobal(QCursor::pos()))); }

void PressableButton::setHovering(bool hovering) {
    const double target = hovering ? 1 : 0;
    if (target == hover_.target()) return;
    if (hoverFade_ > 0) animator_.animate(hover_, target, Animation::easeOut(hoverFade_));
    else animator_.set(hover_, target);
}

void PressableButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = now();
    // Only the drawing ignores hover while disabled; tracking goes on, so a button enabled under
    // the pointer shows its hover look at the next paint.
    const double hover = isEnabled() ? hover_.value(t) : 0;
    press_.paint(p, QRectF(rect()), t, [&](QPainter& q) { paintContent(q, hover); });
}

}  // namespace quillaro::app
