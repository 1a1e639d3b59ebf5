#include "app/chat/look_effect.h"

#include <QPainter>

QRectF LookEffect::boundingRectFor(const QRectF& rect) const {
    // A move from below draws outside the widget's own rectangle.
    const ChatMotion::Look now = look();
    return rect.united(rect.translated(now.offset));
}

void LookEffect::draw(QPainter* painter) {
    // Always through the source's pixmap: drawing the source directly is
    // placed wrongly when the widget is rendered into another device.
    const ChatMotion::Look now = look();
    if (now.opacity <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF pivot(bounds.left() + now.anchor.x() * bounds.width(), bounds.top() + now.anchor.y() * bounds.height());
    painter->save();
    painter->setOpacity(painter->opacity() * now.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(now.offset);
    painter->translate(pivot);
    painter->scale(now.scale, now.scale);
    painter->translate(-pivot);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
