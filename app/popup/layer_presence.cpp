#include "app/popup/layer_presence.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include "app/look/draw_in_bands.h"
#include "app/look/lerp.h"

namespace quillaro::app {
namespace {

constexpr double kReducedFade = 0.15;

// Draws the layer, children included, as its presence says. Put on the
// layer only while it comes or goes (a layer rendered into an image with its
// parent lands in the wrong place when an effect draws it straight), and
// taken off, not switched off: Qt repaints the whole of the layer's parent
// when an effect is switched, where putting one on or taking it off
// repaints the layer alone.
//
// The layer's picture is kept from frame to frame while only its presence
// moves. Qt keeps the last picture an effect took of its widget in its
// pixmap cache and takes it out as soon as the widget or a child asks to be
// painted again, for anything but the effect's own update (a caret's blink,
// a letter, a hover): the picture held here is then the only one left, and
// is taken anew on the next frame.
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
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
        if (picture_.isNull() || picture_.isDetached() || picture_.devicePixelRatio() != ratio)
            picture_ = sourcePixmap(Qt::LogicalCoordinates, &at_, NoPad);
        const QPointF anchor(look.anchor.x() * layer_->width(), look.anchor.y() * layer_->height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->translate(anchor + look.offset);
        painter->scale(look.scale, look.scale);
        painter->translate(-anchor);
        // A card is taller than the rows Qt draws at once: in one piece it
        // would be handed to Qt's painting threads and waited for, on every
        // frame of its coming and going. Cut to bands of the device's rows,
        // each pixel is drawn as in one piece.
        const QRect area = painter->deviceTransform().mapRect(QRectF(at_, picture_.deviceIndependentSize())).toAlignedRect();
        drawInDeviceBands(*painter, area, kRowsDrawnAtOnce, [&] { painter->drawPixmap(at_, picture_); });
        painter->restore();
    }

private:
    QWidget* layer_;
    const LayerPresence& presence_;
    QPixmap picture_;
    QPoint at_;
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
      wasTransparent_(layer->testAttribute(Qt::WA_TransparentForMouseEvents)) {
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The frames repaint through the effect, which keeps the layer's
    // picture: a repaint of the layer itself would say that it changed.
    animator_.setArea([] { return QRegion(); });
    connect(&animator_, &Animator::frame, this, [this] {
        if (effect_) effect_->update();
        settle();
    });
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
        drawThroughEffect(false);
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
    drawThroughEffect(true);
    animator_.animate(presence_, present ? 1 : 0, animation);
    effect_->update();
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
    if (shade_ < 1) drawThroughEffect(true);
    else settle();
    if (effect_) effect_->update();
}

void LayerPresence::settle() {
    if (presence_.moving(animator_.now())) return;
    drawThroughEffect(shade_ < 1);
    if (!wanted_) layer_->hide();
}

void LayerPresence::drawThroughEffect(bool through) {
    if (through == (effect_ != nullptr)) return;
    effect_ = through ? new PresenceEffect(layer_, *this) : nullptr;
    layer_->setGraphicsEffect(effect_);
}

}  // namespace quillaro::app
