#include "app/chat/look_effect.h"

#include <QPainter>

#include "app/look/partial_paint.h"

namespace quillaro::app {

QRectF LookEffect::boundingRectFor(const QRectF& rect) const {
    // A move from below, or a scale about a point outside the widget (a
    // window's corner beyond its card), draws outside the widget's own
    // rectangle; what is drawn there must not be clipped away.
    const ChatMotion::Look now = look();
    const QPointF pivot(rect.left() + now.anchor.x() * rect.width(), rect.top() + now.anchor.y() * rect.height());
    const QRectF scaled(pivot + (rect.topLeft() - pivot) * now.scale, rect.size() * now.scale);
    return rect.united(scaled.translated(now.offset));
}

void LookEffect::draw(QPainter* painter) {
    // Always through the source's pixmap: drawing the source directly is
    // placed wrongly when the widget is rendered into another device.
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    if (!drawn_ || paintsAll(*painter, bounds)) drawn_ = look();
    const ChatMotion::Look now = *drawn_;
    if (now.opacity <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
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

}  // namespace quillaro::app
