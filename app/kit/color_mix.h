// The colour `amount` of the way from one colour to another, alpha included,
// for looks that cross-fade (hover, a switch's track).
#pragma once

#include <QColor>

QColor mixColors(const QColor& from, const QColor& to, double amount);
