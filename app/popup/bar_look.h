// The spotlight bar's outline and glow: the accent of the moment (a request's
// colour, or the neutral border when nothing is highlighted), blue and wider
// while a file is dragged over the popup.
#pragma once

#include <QColor>

#include "app/popup/spot_theme.h"

namespace quillaro::app {

struct BarLook {
    QColor fill;
    QColor stroke;
    double strokeWidth = 1;
    QColor glow;  // the soft shadow under the bar
    QColor tightShadow;
};

BarLook barLook(const QColor& accent, bool dropTargeted, const SpotTheme& theme);

namespace Bar {
inline constexpr double glowRadius = 16.2;
inline constexpr double glowDrop = 7.2;
inline constexpr double gripDot = 2.88;
inline constexpr double gripSpacing = 3.24;
}  // namespace Bar

}  // namespace quillaro::app
