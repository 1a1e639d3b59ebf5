#include "app/panel/home_face.h"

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

void HomeFace::apply(Mascot& face, const HomeFace& before) const {
    if (tint != before.tint) face.setTint(tint);
    if (seed != before.seed) face.setSeed(seed);
    if (animation != before.animation) face.setAnimation(animation);
    if (rate != before.rate) face.setRate(rate);
    if (size != before.size) face.resize(qRound(size), qRound(size));
}
