// The colour `amount` of the way from one colour to another, alpha included,
// for looks that cross-fade (hover, a switch's track); an amount past 0 or 1
// (a spring's overshoot) gives that end.
#pragma once

#include <QColor>

namespace quillaro::app {

QColor mixColors(const QColor& from, const QColor& to, double amount);

// The same colour with its opacity multiplied by `factor`.
QColor fadedBy(const QColor& color, double factor);

// The colour pulled towards its own grey (Rec. 601 luma): saturation 1 keeps
// it, 0 leaves the grey. Alpha is kept.
QColor desaturated(const QColor& color, double saturation);

}  // namespace quillaro::app
