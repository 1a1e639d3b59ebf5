/*
 * Lays a translucent sibling widget over a mascot face, hidden until setStrength() gives it a
 * strength above 0.
 */
#include "app/panel/home_face_veil.h"

#include <QPainter>

#include "app/mascot/mascot.h"

namespace quillaro::app {

FaceVeil::FaceVeil(Mascot& face, std::function<QColor()> ground)
    : QWidget(face.parentWidget()), ground_(std::move(ground)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    // Scales the ground's own opacity instead of replacing it: strength 0.5 on a ground of alpha
    // 0.8 washes at 0.4.
    wash.setAlphaF(static_cast<float>(strength_ * wash.alphaF()));
    QPainter p(this);
    p.fillRect(rect(), wash);
}

}  // namespace quillaro::app
