#include "app/popup/layer_presence.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "app/look/effect_picture.h"
#include "app/look/lerp.h"

namespace quillaro::app {
namespace {

constexpr double kReducedFade = 0.15;

// Draws the layer, children included, as its presence says. Turned on only
// while the layer comes or goes (a layer rendered into an image with its
// parent lands in the wrong place when an effect draws it straight).
class PresenceEffect : public QGraphicsEffect {
public:
    PresenceEffect(QWidget* layer, const LayerPresence& presence)
        : QGraphicsEffect(layer), layer_(layer), presence_(presence) {}

protected:
    void draw(QPainter* painter) override {
        const LayerLook look = presence_.look();
        if (look.atRest()) {
            drawSource(painter);
            return;
        }
        if (look.opacity <= 0) return;
        const QImage& picture = picture_.paint(*layer_, *painter);
        const QPointF anchor(look.anchor.x() * layer_->width(), look.anchor.y() * layer_->height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->translate(anchor + look.offset);
        painter->scale(look.scale, look.scale);
        painter->translate(-anchor);
        painter->drawImage(QPointF(), picture);
        painter->restore();
    }

private:
    QWidget* layer_;
    const LayerPresence& presence_;
    EffectPicture picture_;
};

}  // namespace

Animation popupMotion(bool reduceMotion) {
    return reduceMotion ? Animation::easeOut(kReducedFade) : Animation::spring(0.42, 0.78);
}

LayerLook layerLook(const LayerTransition& transition, double presence) {
    // The movement may follow a spring past its rest; the fade cannot.
    const double shown = std::clamp(presence, 0.0, 1.0);
    LayerLook look;
    look.scale = lerp(transition.scale, 1, std::max(presence, 0.0));
    look.offset = transition.offset * (1 - presence);
    look.opacity = transition.fades ? shown : 1;
    look.anchor = transition.anchor;
    return look;
}

LayerPresence::LayerPresence(QWidget* layer, const Clock* clock)
    : QObject(layer), layer_(layer), animator_(layer, clock),
      wasTransparent_(layer->testAttribute(Qt::WA_TransparentForMouseEvents)),
      effect_(new PresenceEffect(layer, *this)) {
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layer->setGraphicsEffect(effect_);
    effect_->setEnabled(false);
    connect(&animator_, &Animator::frame, this, &LayerPresence::settle);
}

void LayerPresence::setPresent(bool present, const LayerMotion& motion, bool reduceMotion) {
    // A layer whose view was hidden ran no frames: it settles here.
    settle();
    if (present == wanted_) return;
    wanted_ = present;
    if (present) {
        layer_->setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent_);
    } else {
        wasTransparent_ = layer_->testAttribute(Qt::WA_TransparentForMouseEvents);
        layer_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    if (!present && !layer_->isVisible()) {
        animator_.set(presence_, 0);
        effect_->setEnabled(false);
        return;
    }
    transition_ = present ? motion.in : motion.out;
    Animation animation = present ? motion.enter : motion.leave;
    if (reduceMotion) {
        // Only the fade, and a short one.
        transition_ = LayerTransition::fade();
        if (animation.duration() > kReducedFade) animation = Animation::easeOut(kReducedFade);
    }
    // Coming in always moves: the layer is hidden until the canvas shows it.
    effect_->setEnabled(true);
    animator_.animate(presence_, present ? 1 : 0, animation);
}

bool LayerPresence::leaving() const { return !wanted_ && presence_.moving(animator_.now()); }

double LayerPresence::presence() const { return presence_.value(animator_.now()); }

LayerLook LayerPresence::look() const {
    LayerLook look = layerLook(transition_, presence());
    look.opacity *= shade_;
    return look;
}

void LayerPresence::setShade(double opacity) {
    if (opacity == shade_) return;
    shade_ = opacity;
    if (shade_ < 1) effect_->setEnabled(true);
    else settle();
    layer_->update();
}

void LayerPresence::settle() {
    if (presence_.moving(animator_.now())) return;
    effect_->setEnabled(shade_ < 1);
    if (!wanted_) layer_->hide();
}

}  // namespace quillaro::app
