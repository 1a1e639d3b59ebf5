/*
 * Draws the round close button and takes clicks only within its disc, not in the corners of the
 * square widget. Painting, hit test and symbol all use disc(), so they stay in line, and
 * PressableButton hands paintContent() the hover value.
 */
#include "app/popup/handoff_close_button.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/popup/handoff_texts.h"

namespace quillaro::app {

namespace {

constexpr double kSymbolSize = 8.55;
constexpr double kHoverDepth = 1.7;

}  // namespace

HandoffCloseButton::HandoffCloseButton(QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(0.9, 0.12, parent, clock) {
    setToolTip(HandoffTexts::closeHelp);
    setAccessibleName(QStringLiteral("Close handoff"));
    setCursor(Qt::PointingHandCursor);
    // The card only moves this button, so it takes its own size here: 19.8 rounded up to 20 by 20.
    resize(sizeHint());
}

void HandoffCloseButton::setScheme(ColorScheme scheme) {
    theme_.scheme = scheme;
    update();
}

QSize HandoffCloseButton::sizeHint() const {
    const int edge = int(std::ceil(side));
    return {edge, edge};
}

QRectF HandoffCloseButton::disc() const {
    const QPointF c = QRectF(rect()).center();
    return {c.x() - side / 2, c.y() - side / 2, side, side};
}

bool HandoffCloseButton::hitButton(const QPoint& pos) const {
    QPainterPath circle;
    circle.addEllipse(disc());
    return circle.contains(pos);
}

void HandoffCloseButton::paintContent(QPainter& p, double hover) {
    QPainterPath circle;
    circle.addEllipse(disc());
    // The factor runs from 1 at rest over 1.35 at half hover to 1.7.
    p.fillPath(circle, fadedBy(theme_.controlFill(), 1 + (kHoverDepth - 1) * hover));
    const QColor ink = mixColors(theme_.secondaryText(), theme_.primaryText(), hover);
    IconSet::paint(p, QStringLiteral("xmark"), disc(), kSymbolSize, ink, QFont::Bold);
}

}  // namespace quillaro::app
