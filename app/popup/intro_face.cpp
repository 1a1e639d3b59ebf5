#include "app/popup/intro_face.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/look/alpha_blur.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

using quillaro::app::IntroLook::Face;

namespace {
constexpr double kFaceShadowRadius = 6;
constexpr double kFaceShadowDrop = 3;
}  // namespace

IntroFace::IntroFace(Mascot::Sources sources, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), animator_(this, clock) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    mascot_ = new Mascot(MascotMood::watching, std::nullopt, sources, this);
    mascot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mascot_->setSmall(true);
    connect(&animator_, &Animator::frame, this, &IntroFace::follow);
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

void IntroFace::follow() {
    mascot_->setGeometry(drawn().toRect());
    update();
}

void IntroFace::paintEvent(QPaintEvent*) {
    const double shadow = shadow_.value(animator_.now());
    // A cut window (no compositor) cannot show a soft shadow: it would ring
    // the face with a dark fringe, so the face floats without one there.
    if (shadow <= 0 || !mascot_->isVisible() || WindowShape::cutting(*this)) return;
    // The face floats at the pointer with a shadow until it settles.
    QPainter painter(this);
    const ShadowLook look{drawn(), shadow, painter.device()->devicePixelRatioF()};
    if (!(look == shadowLook_)) paintShadowPicture(look);
    painter.drawImage(shadowAt_, shadowPicture_);
}

void IntroFace::paintShadowPicture(const ShadowLook& look) {
    // Whole device pixels around the face, room for the blur and the drop,
    // so that the picture is copied pixel for pixel.
    const double ratio = look.ratio;
    const double margin = std::ceil((2 * kFaceShadowRadius + kFaceShadowDrop) * ratio) + 2;
    const QPointF origin(std::floor(look.face.left() * ratio) - margin, std::floor(look.face.top() * ratio) - margin);
    const QSize size(int(std::ceil(look.face.width() * ratio + 2 * margin)) + 1,
                     int(std::ceil(look.face.height() * ratio + 2 * margin)) + 1);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(look.face.translated(-origin / ratio));
        // The shadow painter keeps what it blurs for the frames after; the
        // face moves, grows and fades on nearly every frame that has a shadow,
        // so its pictures would fill that store (8 MiB at ratio 2) with ones
        // never drawn again. The one picture here serves the frames where
        // the face is still while its card changes around it.
        const ShadowsLeftUnkept unkept;
        paintBlurredShadow(painter, shape, QColor::fromRgbF(0, 0, 0, look.opacity), kFaceShadowRadius, {0, kFaceShadowDrop});
    }
    shadowPicture_ = std::move(picture);
    shadowAt_ = origin / ratio;
    shadowLook_ = look;
}

}  // namespace quillaro::app
