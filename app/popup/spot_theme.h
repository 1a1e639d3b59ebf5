// SpotTheme: the popup's neutral colours for the light or the dark scheme.
// Accents (agent tints, the palette's status colours) never change with the
// scheme and stay outside it.
#pragma once

#include <QColor>

#include "app/look/color_mix.h"

namespace quillaro::app {

enum class ColorScheme { light, dark };

struct SpotTheme {
    ColorScheme scheme = ColorScheme::light;

    QColor primaryText() const;
    QColor secondaryText() const;
    QColor cardFill() const;
    QColor cardBorder() const;
    QColor shadowColor() const;
    QColor controlFill() const;
    QColor barFill() const;
    // The text field's own colours.
    QColor fieldText() const;
    QColor fieldPlaceholder() const;

private:
    bool dark() const { return scheme == ColorScheme::dark; }
};

// A grey of the given white level and opacity, and white or black at an opacity.
QColor grey(double white, double alpha = 1);
QColor whiteAt(double alpha);
QColor blackAt(double alpha);

}  // namespace quillaro::app
