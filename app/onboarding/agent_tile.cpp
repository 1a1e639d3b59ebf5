/*
 * Draws one agent's button: a Mascot child with a ring, a badge, a name and a caption painted
 * around it. show() and setProgress() give animated values their targets, and shown() turns those
 * values and the clock into the picture of the moment. paintContent() paints from it, while
 * placeFace() applies it to the face, a widget of its own that has to be moved along on each
 * animator frame. A change of state blends from a snapshot of what was showing, taken before the
 * state is replaced.
 */
#include "app/onboarding/agent_tile.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTransform>

#include <algorithm>

#include "app/kit/animator.h"
#include "app/kit/focus_ring.h"
#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/onboarding/agent_tint.h"
#include "app/onboarding/beat_motion.h"

namespace quillaro::app {

namespace {

// In the tile's coordinates before placement(). Its centre (69, 50) anchors the ring and the
// badge, and is also the centre of the 72-point Mascot at (33, 14).
constexpr QRectF kFace{19, 0, 100, 100};
constexpr double kBadgeFrom = 0.2;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

}  // namespace

AgentTile::AgentTile(AgentKind kind, int index, Mascot::Sources faces, const Clock* clock, QWidget* parent)
    : PressableButton(0.95, 0.15, parent, clock), kind_(kind) {
    resize(sizeHint());
    face_ = new Mascot(MascotMood::sleepy, std::nullopt, faces, this);
    face_->setGeometry(33, 14, 72, 72);
    face_->setSeed(index * 0.7);
    // Lets the button beneath get the clicks on its face.
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    faceOpacity_ = new QGraphicsOpacityEffect(face_);
    face_->setGraphicsEffect(faceOpacity_);
    setCursor(Qt::PointingHandCursor);
    // The focus ring goes around the tile, not the room above it, and clear
    // of its caption, which runs nearly the tile's width along its bottom:
    // its rounded corners would cut the caption's ends.
    FocusRing::setOutlineInsets(*this, kRingInsets);
    FocusRing::setCornerRadius(*this, 18);
    // show() replaces this only on a change, so it needs a real look before the first call.
    from_ = targetLook();
    connect(&animator(), &Animator::frame, this, &AgentTile::placeFace);
    show(BotState::hidden, false, {}, false);
}

onboarding::TileLook AgentTile::targetLook() const { return onboarding::tileLook(state_, failed_, agentTint(kind_)); }

QColor AgentTile::arcColor(BotState state) const {
    return state == BotState::connected ? Palette::green() : agentTint(kind_);
}

// The clamps keep values that run past their ends out of the colour mix and the opacities.
AgentTile::Shown AgentTile::shown() const {
    const double t = now();
    const double change = clamp01(change_.value(t));
    return {onboarding::mixLooks(from_, targetLook(), change), change, ringEnd(t, change), clamp01(badge_.value(t))};
}

double AgentTile::ringEnd(double t, double change) const {
    const double end = state_ == BotState::connected ? 1 : clamp01(progress_.value(t));
    // Into connected or out of it, the arc moves with the change of state; else it follows the progress.
    if ((fromState_ == BotState::connected) == (state_ == BotState::connected)) return end;
    // From progress 0.4 into connected, halfway through the change: 0.4 + (1 − 0.4) × 0.5 = 0.7.
    return clamp01(ringFrom_ + (end - ringFrom_) * change);
}

QTransform AgentTile::placement() const {
    // Hidden tiles wait at 0.4 of their size, 26 points lower; a hovered found
    // tile rises 5 points and grows to 1.07, always from its bottom centre.
    double shown = appear_.value(now()), lifted = lift_.value(now());
    // Neither value is clamped here, so an animation that overshoots shows it in size and place.
    // Half appeared and not hovered, the scale is 0.7 and the tile sits 13 points low.
    double scale = (0.4 + 0.6 * shown) * (1 + 0.07 * lifted);
    QPointF base(kSize.width() / 2.0, kSize.height());
    QTransform t;
    t.translate(0, kHeadroom);
    t.translate(base.x(), base.y() + 26 * (1 - shown) - 5 * lifted);
    t.scale(scale, scale);
    // The last transform applies first: the bottom centre goes to the origin, is scaled there,
    // then moves to its place.
    t.translate(-base.x(), -base.y());
    return t;
}

// The strip above the tile, which it rises into, takes no clicks.
bool AgentTile::hitButton(const QPoint& pos) const { return pos.y() >= kHeadroom && PressableButton::hitButton(pos); }

void AgentTile::placeFace() {
    const auto look = shown().look;
    double appeared = clamp01(appear_.value(now()));
    // The constructor's square under the painter's own transform, rounded because widgets sit on
    // whole pixels.
    face_->setGeometry(placement().mapRect(QRectF(33, 14, 72, 72)).toRect());
    faceOpacity_->setOpacity(look.faceOpacity * appeared);
    // At full opacity the effect is switched off, which spares drawing the face through an
    // offscreen pixmap.
    faceOpacity_->setEnabled(look.faceOpacity * appeared < 1);
    face_->setVisible(appeared > 0.01);
    face_->setEyeOpen(look.eyes);
    face_->setTint(desaturated(agentTint(kind_), look.saturation));
    bool lookUp = state_ == BotState::found && hovering();
    // A gaze's height counts downward, so taking 0.3 off turns the eyes up.
    face_->setGaze(lookUp ? QSizeF(gaze_.width(), gaze_.height() - 0.3) : gaze_);
}

void AgentTile::show(BotState state, bool failed, QSizeF gaze, bool animated) {
    gaze_ = gaze;
    if (state != state_ || failed != failed_) {
        // The new look starts from what shows now, so a change during a change carries on from there.
        const Shown showing = shown();
        const bool appearing = (state_ == BotState::hidden) != (state == BotState::hidden);
        // These wait for the snapshot, since shown() reads all of them; replacing one earlier
        // would make the tile jump.
        fromState_ = state_;
        from_ = showing.look;
        ringFrom_ = showing.ringEnd;
        state_ = state;
        failed_ = failed;
        const std::optional<Animation> land = animated ? std::optional(Motion::land) : std::nullopt;
        // At 0 the blend equals the snapshot, so the restart itself is not seen.
        animator().set(change_, 0);
        quillaro::app::follow(animator(), change_, 1, land);
        if (appearing || !animated) quillaro::app::follow(animator(), appear_, state == BotState::hidden ? 0 : 1, land);
        const double badge = state == BotState::connected ? 1 : 0;
        // A change between two unconnected states leaves the badge's animation alone.
        if (badge_.target() != badge) quillaro::app::follow(animator(), badge_, badge, land);
    }
    face_->setMood(targetLook().mood);
    setEnabled(state == BotState::found);
    placeFace();
    update();
}

// While the tile is connected its ring stays full, whatever the progress.
void AgentTile::setProgress(double progress, const std::optional<Animation>& animation) {
    quillaro::app::follow(animator(), progress_, progress, animation);
    update();
}

void AgentTile::paintContent(QPainter& p, double) {
    double target = state_ == BotState::found && hovering() ? 1 : 0;
    // Hover is noticed while painting; comparing targets first keeps a repaint from starting the
    // same animation again.
    if (lift_.target() != target) animator().animate(lift_, target, Motion::land);
    double appeared = clamp01(appear_.value(now()));
    if (appeared < 0.01) return;  // keeps its place in the row, invisibly
    const Shown drawn = shown();
    p.setOpacity(p.opacity() * appeared);
    p.setTransform(placement(), true);
    p.setRenderHint(QPainter::Antialiasing);
    // A 92-point circle drawn in by half the 3-point pen, so the stroke stays inside it.
    const QRectF ring = QRectF(0, 0, 92, 92).translated(kFace.center() - QPointF(46, 46)).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, float(drawn.look.ringOpacity)), 3));
    p.drawEllipse(ring);
    if (drawn.ringEnd > 0) {
        QPen arc(mixColors(arcColor(fromState_), arcColor(state_), drawn.change), 3);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock: 90 × 16 is
        // the top and a negative span runs clockwise. A ringEnd of 0.25 spans −1440, a quarter
        // turn.
        p.drawArc(ring, 90 * 16, -static_cast<int>(drawn.ringEnd * 360 * 16));
    }
    if (drawn.badge > 0.001) {
        // The badge scales in from 0.2 about its centre as it fades in.
        const QPointF centre = kFace.center() + QPointF(33, 33);
        p.save();
        p.setOpacity(p.opacity() * drawn.badge);
        p.translate(centre);
        // The unclamped value lets an overshoot show as size, though never below 0.2. At 0.5 the
        // scale is 0.2 + 0.8 × 0.5 = 0.6.
        const double scale = kBadgeFrom + (1 - kBadgeFrom) * std::max(badge_.value(now()), 0.0);
        p.scale(scale, scale);
        const QRectF badge(-11, -11, 22, 22);
        p.setPen(QPen(QColor::fromRgbF(0.1f, 0.1f, 0.1f), 2.5));
        p.setBrush(Palette::green());
        // Grown by half the pen's width, so the dark line lies around the 22-point disc and not
        // over it.
        p.drawEllipse(badge.adjusted(-1.25, -1.25, 1.25, 1.25));
        IconSet::paint(p, QStringLiteral("checkmark"), badge, 10, Qt::black, QFont::Black);
        p.restore();
    }
    p.setPen(Palette::text());
    p.setFont(uiFont(13, QFont::DemiBold));
    auto name = QString::fromUtf8(displayName(kind_).data(), qsizetype(displayName(kind_).size()));
    p.drawText(QRectF(0, 110, width(), 17), Qt::AlignHCenter | Qt::AlignTop, name);
    // The caption cross-fades from the old state's words to the new.
    p.setFont(uiFont(11));
    const QRectF line(0, 130, width(), 14);
    // Both captions start from this opacity; multiplying the painter's current one would carry the
    // first fade into the second.
    const double opacity = p.opacity();
    auto caption = [&](const onboarding::TileLook& look, double amount) {
        if (amount < 0.001) return;
        p.setOpacity(opacity * amount);
        p.setPen(look.captionColor);
        p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, p.fontMetrics().elidedText(look.caption, Qt::ElideRight, width()));
    };
    // Equal words are drawn once: two copies at half opacity would cover only 0.75 and the caption
    // would dip.
    if (from_.caption != drawn.look.caption) {
        caption(from_, 1 - drawn.change);
        caption(targetLook(), drawn.change);
    } else {
        caption(drawn.look, 1);
    }
}

}  // namespace quillaro::app
