/*
 * Paints a widget through a kept picture instead of directly, applying opacity and scale as that
 * picture is drawn. setScaleFade finds, adds or removes the effect on the view and passes it the
 * values; a change asks for a repaint, which reaches draw.
 */
#include "app/panel/scale_fade_effect.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace quillaro::app {

ScaleFadeEffect::ScaleFadeEffect(QWidget& view) : QGraphicsEffect(&view), view_(view) {}

void ScaleFadeEffect::set(double opacity, double scale) {
    // Callers may repeat the same values on every frame; nothing is repainted then.
    if (opacity == opacity_ && scale == scale_) return;
    opacity_ = opacity;
    scale_ = scale;
    // Unseen (the dashboard under an open page), the view holds no picture:
    // at ratio 2 a page's is 3 MiB or more.
    if (opacity_ <= 0) picture_.drop();
    update();
}

void ScaleFadeEffect::draw(QPainter* painter) {
    if (opacity_ <= 0) return;
    const QImage& picture = picture_.paint(view_, *painter);
    const QPointF centre = boundingRect().center();
    painter->save();
    // Multiplied in, so an opacity already on the painter still counts.
    painter->setOpacity(painter->opacity() * opacity_);
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawImage(QPointF(), picture);
    painter->restore();
}

void setScaleFade(QWidget& view, double opacity, double scale, bool apart) {
    // Clamped first, so a spring that swings past 1 still counts as at rest.
    opacity = std::clamp(opacity, 0.0, 1.0);
    auto* effect = dynamic_cast<ScaleFadeEffect*>(view.graphicsEffect());
    if (opacity >= 1 && scale == 1 && !apart) {
        if (effect) view.setGraphicsEffect(nullptr);  // deletes it
        return;
    }
    if (!effect) {
        effect = new ScaleFadeEffect(view);
        view.setGraphicsEffect(effect);
    }
    effect->set(opacity, scale);
}

}  // namespace quillaro::app
