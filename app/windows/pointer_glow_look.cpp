/*
 * Gives the glow its fixed colour, the places of its copies and the animation for each direction.
 */
#include "app/windows/pointer_glow_look.h"

#include <cmath>
#include <numbers>

namespace quillaro::app::PointerGlow {

QColor yellow() { return QColor::fromRgbF(1.0f, 0.776f, 0.0f); }

std::array<QPointF, 16> haloOffsets() {
    std::array<QPointF, 16> offsets;
    for (int i = 0; i < 16; ++i) {
        // Steps of 22.5 degrees: i = 4 gives (0, 2.5), up to rounding.
        const double a = i * std::numbers::pi / 8;
        offsets[size_t(i)] = {haloRadius * std::cos(a), haloRadius * std::sin(a)};
    }
    return offsets;
}

Animation change(bool lit) { return lit ? Animation::spring(0.3, 0.55) : Animation::easeOut(0.25); }

}  // namespace quillaro::app::PointerGlow
