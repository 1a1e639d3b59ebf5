/*
 * Draws the round hub button and sorts its mouse presses. Setters store the state and start
 * animated values; paintContent samples those at one time and blends the looks hubLook gives for
 * closed, open, resting and hovered. A press inside the disc takes the usual button path, while
 * one in the margin picks a widget below, kept in passedTo_ so that moves and releases follow it
 * until no button is held.
 */
#include "app/popup/hub_button.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/focus_ring.h"
#include "app/kit/icon_set.h"
#include "app/look/alpha_blur.h"
#include "app/look/color_mix.h"
#include "app/look/kept_shapes.h"

namespace quillaro::app {

HubButton::HubButton(QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(Hub::squeezeScale, Hub::hoverFade, parent, clock) {
    // The side is 50.4 + 2 * 20 = 90.4, rounded up to 91; the inset below is then floor(20.3) = 20
    // and the ring's radius (91 - 40) / 2 = 25.5.
    setFixedSize(sizeHint());
    // The keyboard's ring goes round the disc, not the margin kept for its shadow.
    const int inset = int(std::floor((width() - Hub::size) / 2));
    FocusRing::setOutlineInsets(*this, QMargins(inset, inset, inset, inset));
    FocusRing::setCornerRadius(*this, (width() - 2 * inset) / 2.0);
    refreshTexts();
}

QSize HubButton::sizeHint() const {
    const int side = int(std::ceil(Hub::size + 2 * margin));
    return {side, side};
}

QRectF HubButton::disc() const {
    // Taken as a QRectF because QRect's centre is whole pixels: a side of 91 gives 45.5 here, not
    // 45.
    const QPointF c = QRectF(rect()).center();
    return {c.x() - Hub::size / 2, c.y() - Hub::size / 2, Hub::size, Hub::size};
}

// The state and texts switch at once; only the chevron's colour follows over time, through
// openness_.
void HubButton::setOpen(bool open) {
    if (state_.open == open) return;
    state_.open = open;
    animator().animate(openness_, open ? 1 : 0, Hub::chevronChange);
    refreshTexts();
}

void HubButton::setTint(std::optional<QColor> tint) {
    state_.tint = tint;
    update();
}

void HubButton::setAttention(bool attention) {
    if (state_.attention == attention) return;
    state_.attention = attention;
    animator().animate(dot_, attention ? 1 : 0, Motion::snappy);
}

void HubButton::setScheme(ColorScheme scheme) {
    state_.scheme = scheme;
    update();
}

// Both values are set to their peak before they animate to 0, so a kick starts from the full jump
// even while an earlier one is springing back.
void HubButton::kick() {
    animator().set(nudge_, Hub::kickNudge);
    animator().set(squeeze_, 1);
    animator().animate(nudge_, 0, Hub::kickBack);
    animator().animate(squeeze_, 0, Hub::kickBack);
}

void HubButton::refreshTexts() {
    const HubLook look = hubLook(state_);
    setToolTip(look.help);
    setAccessibleName(look.accessibleName);
    update();
}

void HubButton::setEntrance(double shown, const Animation& animation) {
    // Compares with the target, not the present value, so repeating a call midway does not restart
    // the motion.
    if (entrance_.target() == shown) return;
    // Off screen there is nothing to watch: a card kept hidden shows its next opening from the start.
    if (!isVisible()) animator().set(entrance_, shown);
    else animator().animate(entrance_, shown, animation);
}

// Only the disc counts as the button; mousePressEvent relies on this to tell the margin from it.
bool HubButton::hitButton(const QPoint& pos) const {
    QPainterPath circle;
    circle.addEllipse(disc());
    return circle.contains(pos);
}

QWidget* HubButton::widgetBelow(QPointF pos) {
    QWidget* top = window();
    // childAt skips widgets that are transparent to the mouse, so the hub steps aside for the
    // lookup and would otherwise find itself. The result is null where no other child lies there.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* below = top->childAt(mapTo(top, pos.toPoint()));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return below;
}

// Needs passedTo_ set. The position is mapped into the receiver's coordinates, and its answer is
// copied back so that an event it ignores counts as ignored here too.
void HubButton::passOn(QMouseEvent* event) {
    const QPointF local = passedTo_->mapFromGlobal(event->globalPosition());
    QMouseEvent passed(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(passedTo_, &passed);
    event->setAccepted(passed.isAccepted());
}

void HubButton::mousePressEvent(QMouseEvent* event) {
    // Another button pressed while the first is held goes where the first went.
    if (!passedTo_ && hitButton(event->position().toPoint())) return PressableButton::mousePressEvent(event);
    if (!passedTo_) passedTo_ = widgetBelow(event->position());
    if (passedTo_) passOn(event);
    else event->ignore();
}

void HubButton::mouseMoveEvent(QMouseEvent* event) {
    if (!passedTo_) return PressableButton::mouseMoveEvent(event);
    passOn(event);
}

void HubButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!passedTo_) return PressableButton::mouseReleaseEvent(event);
    passOn(event);
    // On a release, buttons() no longer holds the released one: with left and right down, letting
    // go of left keeps the target until right is up.
    if (event->buttons() == Qt::NoButton) passedTo_ = nullptr;
}

void HubButton::paintContent(QPainter& painter, double hover) {
    // The looks at rest and hovered, closed and open; hover and the ring's
    // opening each cross-fade between them.
    const auto lookOf = [this](bool open, bool hovering) {
        HubState s = state_;
        s.open = open;
        s.hovering = hovering;
        return hubLook(s);
    };
    const double t = now();
    const HubLook a = lookOf(state_.open, false);
    const HubLook b = lookOf(state_.open, true);
    // The closed looks are asked for by name because state_.open has already flipped while
    // openness_ still runs. Hover blends only the closed chevron, as the open one ignores it.
    const QColor closedChevron = mixColors(lookOf(false, false).chevron, lookOf(false, true).chevron, hover);
    const QColor chevron = mixColors(closedChevron, lookOf(true, false).chevron, openness_.value(t));

    const QRectF d = disc();
    const QPointF c = d.center();
    const double entrance = entrance_.value(t);
    if (entrance <= 0) return;
    // Opacity stops at 1 even if the entrance overshoots, though the scale may pass it. At 0.5 the
    // hub is half opaque and 0.75 of its size, scaled about its centre.
    painter.setOpacity(painter.opacity() * std::min(entrance, 1.0));
    painter.translate(c);
    painter.scale(0.5 + 0.5 * entrance, 0.5 + 0.5 * entrance);
    painter.translate(-c);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(d);
    // The shadows stay put while the disc squeezes: the same shadow every frame of a kick.
    paintBlurredShadow(painter, circle, a.shadow, 12.6, {0, 5.4});
    paintBlurredShadow(painter, circle, fadedBy(a.shadow, 0.4), 2, {0, 1});
    painter.translate(c);
    // From 1 at rest to 0.93 at full squeeze; a value of 0.5 gives 0.965.
    const double squeeze = 1 - (1 - Hub::squeezeScale) * squeeze_.value(t);
    painter.scale(squeeze, squeeze);
    painter.translate(-c);
    paintKeptShape(painter, circle, mixColors(a.disc, b.disc, hover));
    QPainterPath outline;
    // Half a pixel in, so the one-pixel pen stays within the disc's edge.
    outline.addEllipse(d.adjusted(0.5, 0.5, -0.5, -0.5));
    paintKeptShape(painter, outline, Qt::transparent, QPen(a.discOutline, 1));

    IconSet::paint(painter, QStringLiteral("chevron.right"), d.translated(nudge_.value(t), 0), Hub::chevronPoints,
                   chevron, QFont::DemiBold);

    const double dot = dot_.value(t);
    if (dot > 0.001) {
        // Up is negative y. The point lies about 21.6 from the centre, so the ring of radius 4.95
        // + 2.2 = 7.15 crosses the rim at 25.2.
        const QPointF at = c + QPointF(Hub::dotOffset, -Hub::dotOffset);
        painter.save();
        painter.translate(at);
        painter.scale(std::max(dot, 0.00001), std::max(dot, 0.00001));
        painter.setOpacity(std::clamp(dot, 0.0, 1.0));
        const double ringed = Hub::dotSize / 2 + Hub::dotRing;
        painter.setPen(Qt::NoPen);
        painter.setBrush(a.dotRing);
        painter.drawEllipse(QPointF(), ringed, ringed);
        painter.setBrush(a.dot);
        painter.drawEllipse(QPointF(), Hub::dotSize / 2, Hub::dotSize / 2);
        painter.restore();
    }
}

}  // namespace quillaro::app
