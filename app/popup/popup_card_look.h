// The look the popup's cards share: a rounded rectangle (or a capsule) in the
// theme's card fill, edged inside with a 1-pixel line and lifted by a soft
// shadow; and the small capsules of its chips and hints.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include "app/popup/spot_theme.h"

class QPainter;

namespace quillaro::app::PopupCard {

inline constexpr double radius = 14.4;
inline constexpr double shadowRadius = 10.8;
inline constexpr QPointF shadowOffset{0, 4.5};
// Room left around a card inside its widget for the shadow.
inline constexpr double margin = 18;
// Cards under the bar are this much narrower than it.
double width();

struct Shadow {
    double radius = shadowRadius;
    QPointF offset = shadowOffset;
};

// The card: `cornerRadius` of half the height makes a capsule.
void paint(QPainter& painter, const QRectF& rect, double cornerRadius, const SpotTheme& theme, const QColor& border,
           Shadow shadow = {});
// A capsule filled with `fill`.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill);
// A capsule's outline drawn inside it.
void strokeCapsule(QPainter& painter, const QRectF& rect, const QColor& color, double width);

}  // namespace quillaro::app::PopupCard
