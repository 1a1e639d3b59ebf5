#include "app/popup/intro_face.h"

#include <algorithm>

#include "app/windows/window_shape.h"

namespace quillaro::app {

using quillaro::app::IntroLook::Face;

namespace {
// A shadow of radius 6 (a blur of twice that, as DropShadow counts it), 3 below.
constexpr double kFaceShadowBlur = 12;
constexpr double kFaceShadowDrop = 3;
}  // namespace

IntroFace::IntroFace(Mascot::Sources sources, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    mascot_ = new Mascot(MascotMood::watching, std::nullopt, sources, this);
    mascot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mascot_->setSmall(true);
    connect(&animator_, &Animator::frame, this, &IntroFace::follow);
    // It paints nothing of its own: the face it moves repaints where it was and where it goes.
    animator_.setArea([] { return QRegion(); });
}

void IntroFace::setFace(const Face& face, const Animation& animation, bool animated) {
    face_ = face;
    const std::pair<AnimatedValue*, double> targets[] = {
        {&x_, face.rect.x()}, {&y_, face.rect.y()},   {&width_, face.rect.width()},
        {&height_, face.rect.height()}, {&scale_, face.scale}, {&shadow_, face.shadowOpacity}};
    for (auto [value, target] : targets) {
        if (!animated) animator_.set(*value, target);
        else if (value->target() != target) animator_.animate(*value, target, animation);
    }
    mascot_->setEyeOpen(face.eyeOpen);
    mascot_->setRate(face.rate);
    mascot_->setVisible(face.opacity > 0);
    follow();
}

QRectF IntroFace::drawn() const {
    const double now = animator_.now();
    const QRectF rect(x_.value(now), y_.value(now), width_.value(now), height_.value(now));
    const double scale = scale_.value(now);
    const QPointF anchor(rect.left() + face_.anchor.x() * rect.width(), rect.top() + face_.anchor.y() * rect.height());
    return QRectF(anchor + (rect.topLeft() - anchor) * scale, rect.size() * scale);
}

void IntroFace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow();
}

void IntroFace::follow() {
    // The face floats at the pointer with a shadow until it settles. A cut
    // window (no compositor) cannot show a soft shadow: it would ring the
    // face with a dark fringe, so the face floats without one there.
    const double shadow = shadow_.value(animator_.now());
    std::optional<DropShadow> cast;
    if (shadow > 0 && !WindowShape::cutting(*this))
        cast = DropShadow{QColor::fromRgbF(0, 0, 0, float(std::min(shadow, 1.0))), kFaceShadowBlur, {0, kFaceShadowDrop}};
    mascot_->setShadow(cast);
    const int margin = mascot_->shadowMargin();
    mascot_->setGeometry(drawn().toRect().adjusted(-margin, -margin, margin, margin));
}

}  // namespace quillaro::app
