/*
 * Draws a symbol on a translucent circle in a fixed 26 by 26 box, whose numbers recur in hitButton
 * and paintContent and must change together. The setters store the new state and ask for a
 * repaint.
 */
#include "app/kit/icon_button.h"

#include <QPainter>

#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/palette.h"

namespace quillaro::app {

IconButton::IconButton(const QString& symbol, const QString& help, bool active, QWidget* parent,
                       const quillaro::Clock* clock)
    : PressableButton(0.9, 0.12, parent, clock), symbol_(symbol), active_(active) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
}

void IconButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void IconButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

// Takes presses inside the circle of radius 13 only: (1, 1) is 12 off both ways, and 288 exceeds
// 169.
bool IconButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= 13.0 * 13.0;
}

void IconButton::paintContent(QPainter& p, double hover) {
    const QRectF box(0, 0, 26, 26);
    // Active ignores hover and keeps 0.12; otherwise half a hover gives 0.04, an alpha of 10.
    const double circleAlpha = active_ ? 0.12 : 0.08 * hover;
    if (circleAlpha > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(std::lround(255 * circleAlpha))));
        p.drawEllipse(box);
    }
    const QColor color = mixColors(Palette::muted(), Palette::text(), active_ ? 1 : hover);
    IconSet::paint(p, symbol_, box, 11, color, QFont::DemiBold);
}

}  // namespace quillaro::app
