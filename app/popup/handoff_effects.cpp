#include "app/popup/handoff_effects.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

#include "app/popup/handoff_motion.h"
#include "app/popup/spotlight_layout.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

using Phase = HandoffModel::Phase;

QPointF HandoffEffects::lightsFrom() { return SpotlightLayout::avatar.center(); }
QPointF HandoffEffects::lightsTo() {
    return {SpotlightLayout::bar.center().x(), SpotlightLayout::bar.bottom() + 63};
}

QRectF HandoffEffects::area() {
    // From the canvas's left edge (the largest ring reaches just past it) to
    // the right-most landing light, and from above the highest arc to below
    // the landing point, glows included.
    return {0, 70, 314, 182};
}

HandoffEffects::HandoffEffects(const HandoffModel& model, QWidget* parent, const Clock* clock)
    : QWidget(parent), model_(model), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(area().size().toSize());
    refresh();
}

std::optional<double> HandoffEffects::sinceBurst() const {
    if (!firedAt_) return std::nullopt;
    return animator_.now() - *firedAt_;
}

double HandoffEffects::flight() const { return fly_.value(animator_.now()); }

QColor HandoffEffects::tint() const { return model_.session() ? model_.session()->tint : QColor(Qt::white); }

void HandoffEffects::refresh() {
    const bool on = model_.phase() != Phase::off;
    // The rings fire as the hand-off starts and at every later burst.
    if (on && (!on_ || model_.burst() != burst_)) {
        firedAt_ = animator_.now();
        animator_.set(burstFrames_, 0);
        animator_.animate(burstFrames_, 1, Animation::linear(HandoffMotion::burstLength));
    }
    on_ = on;
    burst_ = model_.burst();
    if (model_.fly() == 0) animator_.set(fly_, 0);
    else if (fly_.target() != model_.fly()) animator_.animate(fly_, model_.fly(), HandoffMotion::flight);
    update();
}

void HandoffEffects::paintEvent(QPaintEvent*) {
    if (!on_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-area().topLeft());  // drawn in the canvas's coordinates
    const QColor color = tint();
    // A cut window (no compositor) shows no fading: the burst's thin fading
    // rings are left out there, and the lights fly as plain dots without glows.
    const bool cut = WindowShape::cutting(*this);

    if (auto elapsed = sinceBurst(); !cut && elapsed && *elapsed < HandoffMotion::burstLength) {
        for (int i = 0; i < HandoffMotion::burstRings; ++i) {
            const auto ring = HandoffMotion::burstRing(i, *elapsed);
            if (ring.opacity <= 0) continue;
            // Stroked inside its frame.
            const double r = (ring.diameter - ring.lineWidth) / 2;
            p.setOpacity(ring.opacity);
            p.setPen(QPen(color, ring.lineWidth));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(lightsFrom(), r, r);
        }
    }

    const double t = flight();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < HandoffMotion::lights; ++i) {
        const auto light = HandoffMotion::light(i, t, lightsFrom(), lightsTo());
        if (light.opacity <= 0 || (cut && light.opacity < 0.5)) continue;
        const double r = light.diameter * light.scale / 2;
        if (cut) {
            p.setOpacity(1);
            p.setBrush(color);
            p.drawEllipse(light.centre, r, r);
            continue;
        }
        p.setOpacity(light.opacity);
        // The glow: the tint fading out over the shadow's radius.
        const double glow = r + HandoffMotion::lightShadowRadius;
        QRadialGradient halo(light.centre, glow);
        QColor inner = color, outer = color;
        inner.setAlphaF(float(HandoffMotion::lightShadowOpacity * color.alphaF()));
        outer.setAlphaF(0);
        halo.setColorAt(r / glow, inner);
        halo.setColorAt(1, outer);
        p.setBrush(halo);
        p.drawEllipse(light.centre, glow, glow);
        p.setBrush(color);
        p.drawEllipse(light.centre, r, r);
    }
}

}  // namespace quillaro::app
