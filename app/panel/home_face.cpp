/*
 * Turns a plain set of values into a small mascot, and later updates that mascot by comparing the
 * new set with the previous one. A separate veil widget dims a face by painting over it.
 */
#include "app/panel/home_face.h"

#include <QPainter>

Mascot* HomeFace::make(const Mascot::Sources& sources, QWidget* parent) const {
    auto* face = new Mascot(MascotMood::sleepy, animation, sources, parent);
    face->setTint(tint);
    face->setSeed(seed);
    face->setSmall(true);
    face->setRate(rate);
    face->setEyeOpen(1.0);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->resize(qRound(size), qRound(size));
    return face;
}

// `before` must hold the values the face was last given, since a setter is skipped wherever the
// two sets agree.
void HomeFace::apply(Mascot& face, const HomeFace& before) const {
    if (tint != before.tint) face.setTint(tint);
    if (seed != before.seed) face.setSeed(seed);
    if (animation != before.animation) face.setAnimation(animation);
    if (rate != before.rate) face.setRate(rate);
    if (size != before.size) face.resize(qRound(size), qRound(size));
}

FaceVeil::FaceVeil(Mascot& face, std::function<QColor()> ground)
    : QWidget(face.parentWidget()), ground_(std::move(ground)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Copied once, in the parent's coordinates: veil and face are siblings, so resizing the face
    // does not carry the veil along.
    setGeometry(face.geometry());
    raise();
    hide();
}

void FaceVeil::setStrength(double strength) {
    if (strength == strength_) return;
    strength_ = strength;
    setVisible(strength > 0);
    update();
}

void FaceVeil::paintEvent(QPaintEvent*) {
    QColor wash = ground_();
    wash.setAlphaF(static_cast<float>(strength_ * wash.alphaF()));
    QPainter p(this);
    p.fillRect(rect(), wash);
}
