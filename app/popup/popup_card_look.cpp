/*
 * Paints a card from back to front, shadow, fill, then edge line, and draws the capsules with the
 * same shape helpers.
 */
#include "app/popup/popup_card_look.h"

#include <QPainter>
#include <QPainterPath>

#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/kept_shapes.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app::PopupCard {

double width() { return SpotlightLayout::bar.width() - 25.2; }

void paint(QPainter& painter, const QRectF& rect, double cornerRadius, const SpotTheme& theme, const QColor& border,
           Shadow shadow) {
    const QPainterPath shape = continuousRoundedRect(rect, cornerRadius);
    paintBlurredShadow(painter, shape, fadedBy(theme.shadowColor(), 0.6), shadow.radius, shadow.offset);
    paintKeptShape(painter, shape, theme.cardFill());
    // A 1-pixel line straddles its path, so the path moves in by 0.5 to keep the line inside the
    // rect. The corner shrinks as much, 14.4 becoming 13.9, to stay parallel to the fill's edge.
    paintKeptShape(painter, continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5),
                   Qt::transparent, QPen(border, 1));
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
    paintKeptShape(painter, continuousCapsule(rect), fill);
}

void strokeCapsule(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
    // The inset follows the line's width: a 2-pixel line moves in by 1 on each side.
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    paintKeptShape(painter, continuousCapsule(inner), Qt::transparent, QPen(color, width));
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
}

}  // namespace quillaro::app::PopupCard
