#include "app/popup/card_surface.h"

#include <QPainter>

#include "app/look/palette.h"
#include "app/popup/reveal_shape.h"
#include "app/popup/spot_theme.h"

using namespace quillaro::app;

CardSurface::CardSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CardSurface::setGrowth(const QRectF& from, double progress) {
    from_ = from;
    progress_ = progress;
    update();
}

QRegion CardSurface::maskFor(QSize size) const {
    return QRegion(revealShape(progress_, from_, QRectF(QPointF(), size)).path().toFillPolygon().toPolygon());
}

void CardSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = revealShape(progress_, from_, QRectF(rect())).path();
    painter.fillPath(shape, Palette::surface());
    QPen edge(whiteAt(0.1), 1);
    edge.setMiterLimit(10);
    painter.setPen(edge);
    painter.drawPath(shape);
}
