/*
 * Blends each channel in a straight line: an amount of 0.25 takes 0.2 and 0.6 to 0.3.
 */
#include "app/kit/color_mix.h"

QColor mixColors(const QColor& from, const QColor& to, double amount) {
    auto mix = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}
