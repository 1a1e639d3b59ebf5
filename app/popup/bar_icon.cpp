/*
 * Paints a small round button whose disc and symbol colour both follow the hover amount passed to
 * paintContent. The scheme picks the colours, and a change of scheme asks for a repaint. The drawn
 * circle and the clickable one share the same diameter, so they must change together.
 */
#include "app/popup/bar_icon.h"

#include <QPainter>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"

namespace quillaro::app {

namespace {
constexpr double kPressScale = 0.9;
constexpr double kHoverFade = 0.12;
constexpr double kSymbolPoints = 12;
}  // namespace

BarIcon::BarIcon(const QString& symbol, const QString& help, QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(kPressScale, kHoverFade, parent, clock), symbol_(symbol) {
    setToolTip(help);
    setAccessibleName(help);
    resize(sizeHint());
}

void BarIcon::setScheme(ColorScheme scheme) {
    if (theme_.scheme == scheme) return;
    theme_ = SpotTheme{scheme};
    update();
}

// Rounded up to whole pixels: 25.2 becomes 26, so the circle is never cut off at the right or
// bottom.
QSize BarIcon::sizeHint() const { return {int(std::ceil(size)), int(std::ceil(size))}; }

void BarIcon::paintContent(QPainter& painter, double hover) {
    const QRectF box(0, 0, size, size);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hover > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fadedBy(theme_.controlFill(), hover));
        painter.drawEllipse(box);
    }
    IconSet::paint(painter, symbol_, box, kSymbolPoints, mixColors(theme_.secondaryText(), theme_.primaryText(), hover),
                   QFont::Medium);
}

bool BarIcon::hitButton(const QPoint& pos) const {
    // The circle only.
    return QLineF(QPointF(pos), QPointF(size / 2, size / 2)).length() <= size / 2;
}

}  // namespace quillaro::app
