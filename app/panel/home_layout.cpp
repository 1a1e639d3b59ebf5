#include "app/panel/home_layout.h"

#include <cmath>

namespace quillaro::app {

BentoLayout::BentoLayout(QSizeF size) : inner(12, 4, size.width() - 24, size.height() - 16) {
    const double w = inner.width(), h = inner.height();
    // Whole points, halves away from zero. Shares as 44/100 rather than 0.44,
    // so that a product ending in .5 stays exactly .5 before rounding.
    const double top = std::lround(44 * h / 100);
    const double left = std::lround(56 * (w - gap) / 100);
    const double bottom = h - top - gap;
    agents = QRectF(12, 4, w, top);
    sessions = QRectF(12, 4 + top + gap, left, bottom);
    settings = QRectF(12 + left + gap, 4 + top + gap, w - left - gap, bottom);
}

}  // namespace quillaro::app
