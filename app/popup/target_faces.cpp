/*
 * Keeps two face widgets that take turns in one slot, so that one can leave while the other comes
 * in. current_ picks the face in the slot; setTarget switches it and starts the animations, and
 * each animator frame runs follow, which sets the size, opacity and visibility of both faces from
 * their presence. A face holds an id while it is wanted and loses it as soon as it starts to
 * leave.
 */
#include "app/popup/target_faces.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace quillaro::app {

namespace {
// Room for the face at its largest: bumped and springing past it.
constexpr int kRoom = 48;
}  // namespace

TargetFaces::TargetFaces(Mascot::Sources sources, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kRoom, kRoom);
    for (Face& face : faces_) {
        face.mascot = new Mascot(MascotMood::watching, std::nullopt, sources, this);
        face.mascot->setAttribute(Qt::WA_TransparentForMouseEvents);
        face.mascot->setSmall(true);
        face.mascot->setSeed(0.5);
        face.fade = new QGraphicsOpacityEffect(face.mascot);
        face.mascot->setGraphicsEffect(face.fade);
        face.mascot->hide();
    }
    connect(&animator_, &Animator::frame, this, &TargetFaces::follow);
}

void TargetFaces::setTarget(const std::optional<Target>& target, const Animation& motion) {
    Face* now = &faces_[current_];
    if (target && now->id == target->id) {
        now->mascot->setMood(target->mood);
        now->mascot->setTint(target->tint);
        now->mascot->setAnimation(target->animation);
        return follow();
    }
    // Nothing is wanted and the slot is already empty; a face still leaving finishes its own fade.
    if (!target && !now->id) return;
    // The face in the slot leaves; the other one comes in with the new chat.
    if (now->id) {
        now->id.reset();
        animator_.animate(now->presence, 0, motion);
    }
    if (target) {
        // Switches even if the slot was cleared earlier, so a face still on its way out keeps its
        // widget and the new chat takes the other one.
        current_ = 1 - current_;
        Face& next = faces_[current_];
        next.id = target->id;
        next.mascot->setMood(target->mood);
        next.mascot->setTint(target->tint);
        next.mascot->setAnimation(target->animation);
        // This widget may still be fading from an earlier change; the new chat starts from 0
        // regardless.
        animator_.set(next.presence, 0);
        animator_.animate(next.presence, 1, motion);
    }
    follow();
}

void TargetFaces::bump() {
    // Jumps to the full bump first, so a second bump during the spring back starts at its peak
    // again.
    animator_.set(pop_, 1);
    animator_.animate(pop_, 0, Animation::spring(0.34, 0.42));
}

bool TargetFaces::onScreen() const {
    const double now = animator_.now();
    for (const Face& face : faces_)
        if (face.id || face.presence.moving(now)) return true;
    return false;
}

double TargetFaces::presence() const { return faces_[current_].presence.value(animator_.now()); }

double TargetFaces::leavingPresence() const { return faces_[1 - current_].presence.value(animator_.now()); }

double TargetFaces::scaleNow() const {
    // At rest this is 1, right after a bump 1.18, and halfway in without a bump 0.4 + 0.6 * 0.5 =
    // 0.7.
    return (hiddenScale + (1 - hiddenScale) * presence()) * (1 + 0.18 * pop_.value(animator_.now()));
}

void TargetFaces::follow() {
    const double now = animator_.now();
    place(faces_[current_], scaleNow());
    Face& leaving = faces_[1 - current_];
    // The leaving face gets its scale without the bump, which belongs to the face in the slot.
    place(leaving, hiddenScale + (1 - hiddenScale) * leaving.presence.value(now));
    update();
}

void TargetFaces::place(Face& face, double scale) {
    const double now = animator_.now();
    const double shown = std::clamp(face.presence.value(now), 0.0, 1.0);
    // A face without an id stays only while its presence still moves, and a new one appears once
    // it has risen above 0.
    const bool visible = (face.id || face.presence.moving(now)) && shown > 0;
    face.mascot->setVisible(visible);
    if (!visible) return;
    // The scale comes from the unclamped presence, so a spring's overshoot shows in the size but
    // not in the opacity; a negative scale is held at 0.
    const double s = side * std::max(scale, 0.0);
    const QPointF centre(width() / 2.0, height() / 2.0);
    face.mascot->setGeometry(QRectF(centre - QPointF(s / 2, s / 2), QSizeF(s, s)).toRect());
    face.fade->setOpacity(shown);
    face.fade->setEnabled(shown < 1);
}

}  // namespace quillaro::app
