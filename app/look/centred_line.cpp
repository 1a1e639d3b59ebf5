/*
 * Shapes the text once in the constructor, so that draw() only measures, places and paints the
 * finished line. Nothing here lays it out again: a caller asks drawsAs() before each reuse and
 * builds a new object when it answers false.
 */
#include "app/look/centred_line.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

namespace quillaro::app {

namespace {

int dpiOf(const QPainter& painter) { return painter.device() ? painter.device()->logicalDpiY() : 0; }

}  // namespace

CentredLine::CentredLine(const QString& text, const QPainter& painter)
    : layout_(std::make_unique<QTextLayout>(text, painter.font())), dpi_(dpiOf(painter)) {
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    layout_->setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), so repeated draws need not shape them again.
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    // drawText lays a line it does not wrap out this wide, from the top.
    QTextLine line = layout_->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout_->endLayout();
}

bool CentredLine::drawsAs(const QString& text, const QPainter& painter) const {
    // The resolution is compared too, since an equal font given in points takes other pixel sizes
    // on another device.
    return layout_->text() == text && layout_->font() == painter.font() && dpi_ == dpiOf(painter) &&
           layout_->textOption().textDirection() == painter.layoutDirection();
}

void CentredLine::draw(QPainter& painter, const QRectF& box) const {
    const QTextLine line = layout_->lineAt(0);
    // The line's own height, not the whole pixels QTextLine::height() rounds it up to.
    const qreal height = line.ascent() + line.descent();
    // A line taller than the box starts above it: height 24 in a box of 20 at y 0 gives top -2,
    // and is then clipped.
    const qreal top = box.y() + (box.height() - height) / 2;
    const QRectF bounds(box.x() + (box.width() - line.naturalTextWidth()) / 2, top, line.naturalTextWidth(), height);
    const bool cut = !box.contains(bounds);
    if (cut) {
        // Saved only when clipping, so the narrower clip never outlasts this call.
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    layout_->draw(&painter, QPointF(box.x() + (box.width() - line.horizontalAdvance()) / 2, top));
    if (cut) painter.restore();
}

}  // namespace quillaro::app
