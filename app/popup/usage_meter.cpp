/*
 * Paints a capsule track and, if the usage has a known fraction, a fill over it whose length and
 * colour follow that fraction.
 */
#include "app/popup/usage_meter.h"

#include <QPainter>

#include <algorithm>

#include "app/mascot/palette.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app::UsageMeter {

QColor color(std::optional<double> fraction) {
    if (fraction && *fraction >= 0.85) return Palette::red();
    if (fraction && *fraction >= 0.6) return Palette::amber();
    return Palette::green();
}

void paint(QPainter& painter, const QRectF& bar, const std::optional<PlatformUsage>& usage, const QColor& track,
           double grown) {
    PopupCard::paintCapsule(painter, bar, track);
    const auto fraction = usage ? usage->fraction() : std::nullopt;
    if (!fraction) return;
    // The bar's height is the least width, which keeps the fill round: on a bar of 100 by 4, a
    // fraction of 0.01 gives 4, and 1.2 is capped at 100.
    const double width = std::max(bar.width() * std::min(*fraction, 1.0) * grown, bar.height());
    PopupCard::paintCapsule(painter, QRectF(bar.topLeft(), QSizeF(width, bar.height())), color(fraction));
}

}  // namespace quillaro::app::UsageMeter
