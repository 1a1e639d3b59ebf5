#include "app/look/color_mix.h"

#include <algorithm>

namespace quillaro::app {

QColor mixColors(const QColor& from, const QColor& to, double amount) {
    // A spring that carries the amount past an end leaves the colour at that
    // end: past it the opacity would leave 0…1, which is no colour at all.
    const float k = float(std::clamp(amount, 0.0, 1.0));
    auto mix = [k](float a, float b) { return a + (b - a) * k; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

QColor desaturated(const QColor& color, double saturation) {
    const float grey = 0.299f * color.redF() + 0.587f * color.greenF() + 0.114f * color.blueF();
    QColor flat = QColor::fromRgbF(grey, grey, grey, color.alphaF());
    return mixColors(flat, color, saturation);
}

QColor fadedBy(const QColor& color, double factor) {
    QColor faded = color;
    faded.setAlphaF(float(color.alphaF() * factor));
    return faded;
}

}  // namespace quillaro::app
