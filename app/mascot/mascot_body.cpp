/*
 * Makes the two kinds of paint for the mascot: a fixed dark one, and one computed from a tint
 * channel by channel.
 */
#include "app/mascot/mascot_body.h"

#include <algorithm>

namespace quillaro::app {

MascotBody MascotBody::ink() {
    return {QColor::fromRgbF(0.15f, 0.15f, 0.15f), QColor::fromRgbF(0.05f, 0.05f, 0.05f), 0.12, std::nullopt, 0};
}

MascotBody MascotBody::tinted(const QColor& tint) {
    const QColor c = tint.isValid() ? tint.toRgb() : QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    // The added 0.05 lifts even a black channel, and the cap holds bright ones in range: 1.0 would
    // give 1.11.
    const auto lighter = [](float x) { return std::min(x * 1.06f + 0.05f, 1.0f); };
    const auto darker = [](float x) { return x * 0.72f; };
    return {QColor::fromRgbF(lighter(c.redF()), lighter(c.greenF()), lighter(c.blueF())),
            QColor::fromRgbF(darker(c.redF()), darker(c.greenF()), darker(c.blueF())), 0.24, QColor(Qt::white), 0.38};
}

}  // namespace quillaro::app
