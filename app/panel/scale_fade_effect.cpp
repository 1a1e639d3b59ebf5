#include "app/panel/scale_fade_effect.h"

#include <QPainter>

void ScaleFadeEffect::set(double opacity, double scale) {
    if (opacity == opacity_ && scale == scale_) return;
    opacity_ = opacity;
    scale_ = scale;
    setEnabled(opacity < 1 || scale != 1);
    update();
}

void ScaleFadeEffect::draw(QPainter* painter) {
    if (opacity_ <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QPointF centre = boundingRect().center();
    painter->save();
    painter->setOpacity(opacity_);
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
