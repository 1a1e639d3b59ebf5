#include "app/look/color_mix.h"

namespace quillaro::app {

QColor mixColors(const QColor& from, const QColor& to, double amount) {
    auto mix = [amount](float a, float b) { return a + (b - a) * float(amount); };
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
