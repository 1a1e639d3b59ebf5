#include "app/popup/popup_card_look.h"

#include <QPainter>
#include <QPainterPath>

#include "app/look/alpha_blur.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app::PopupCard {

double width() { return SpotlightLayout::bar.width() - 25.2; }

void paint(QPainter& painter, const QRectF& rect, double cornerRadius, const SpotTheme& theme, const QColor& border,
           Shadow shadow) {
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    paintBlurredShadow(painter, shape, fadedBy(theme.shadowColor(), 0.6), shadow.radius, shadow.offset);
    painter.fillPath(shape, theme.cardFill());
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
    QPainterPath shape;
    shape.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(shape, fill);
}

void strokeCapsule(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
}

}  // namespace quillaro::app::PopupCard
