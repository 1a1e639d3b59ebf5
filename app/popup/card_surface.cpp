/*
 * Paints the card at its current stage of growth and hands out the matching outline, corner radius
 * and click mask for its content. All of them come from revealShape with the same stored face and
 * progress. Content that uses the outline or mask therefore has to ask for them again after each
 * setGrowth.
 */
#include "app/popup/card_surface.h"

#include <QPainter>

#include "app/look/palette.h"
#include "app/popup/reveal_shape.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

CardSurface::CardSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CardSurface::setGrowth(const QRectF& from, double progress) {
    from_ = from;
    progress_ = progress;
    update();
}

void CardSurface::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QPainterPath CardSurface::outlineFor(QSize size) const {
    return revealShape(progress_, from_, QRectF(QPointF(), size)).path();
}

double CardSurface::cornerFor(QSize size) const { return revealShape(progress_, from_, QRectF(QPointF(), size)).corner; }

QRegion CardSurface::maskFor(QSize size) const {
    RoundedOutline wider = revealShape(progress_, from_, QRectF(QPointF(), size));
    // The corner grows by the same pixel as the sides, which keeps the wider curve parallel to the
    // drawn one. The result is then clipped to the widget, so a full-size card gains nothing at
    // its edges.
    wider.rect.adjust(-1, -1, 1, 1);
    wider.corner += 1;
    return QRegion(wider.path().toFillPolygon().toPolygon()) & QRect(QPoint(), size);
}

void CardSurface::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill and edge fade together; at 0 or below nothing is painted at all.
    painter.setOpacity(opacity_);
    const QPainterPath shape = revealShape(progress_, from_, QRectF(rect())).path();
    painter.fillPath(shape, Palette::surface());
    QPen edge(whiteAt(0.1), 1);
    edge.setMiterLimit(10);
    painter.setPen(edge);
    painter.drawPath(shape);
}

}  // namespace quillaro::app
