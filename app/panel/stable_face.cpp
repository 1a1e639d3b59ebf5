/*
 * Holds a mascot in the sleepy mood with its eyes open and writes a look to it only when that look
 * differs from the last.
 */
#include "app/panel/stable_face.h"

namespace quillaro::app {

StableFace::StableFace(const StableFaceLook& look, QWidget* parent) : StableFace(look, Sources{}, parent) {}

StableFace::StableFace(const StableFaceLook& look, Sources sources, QWidget* parent)
    : Mascot(MascotMood::sleepy, look.animation, sources, parent), look_(look) {
    setSmall(true);
    setEyeOpen(1.0);
    apply();
}

bool StableFace::setLook(const StableFaceLook& look) {
    if (look == look_) return false;
    look_ = look;
    apply();
    return true;
}

void StableFace::apply() {
    setTint(look_.tint);
    setSeed(look_.seed);
    setAnimation(look_.animation);
    setRate(look_.rate);
    // The side is rounded to a whole number, so 26.4 gives a 26 by 26 square.
    const int side = qRound(look_.size);
    setFixedSize(side, side);
}

}  // namespace quillaro::app
