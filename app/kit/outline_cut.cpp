/*
 * A child widget covers its target and, painted last, erases what the target and its other
 * children drew outside the outline. An event filter on the target keeps the layer at the target's
 * size and on top of widgets added later; the filter returns false, so the target still handles
 * its own events.
 */
#include "app/kit/outline_cut.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

namespace quillaro::app {

OutlineCut::OutlineCut(QWidget& target) : QWidget(&target) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target.rect());
    target.installEventFilter(this);
}

void OutlineCut::setOutline(const QPainterPath& outline) {
    if (outline == outline_) return;
    outline_ = outline;
    // Where the old outline let pixels through and where the new one does.
    update();
}

bool OutlineCut::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // A child added later would paint over the cut.
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child() != this &&
        static_cast<QChildEvent*>(event)->child()->isWidgetType())
        raise();
    return false;
}

void OutlineCut::paintEvent(QPaintEvent*) {
    if (outline_.isEmpty()) return;
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    // The rectangle overshoots by a pixel on each side, keeping its own antialiased edge out of
    // view; odd-even filling turns the outline into a hole.
    outside.addRect(QRectF(rect()).adjusted(-1, -1, 1, 1));
    outside.addPath(outline_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Destination-out uses only the source's alpha: opaque black erases fully, and an edge pixel
    // half covered keeps half.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(outside, Qt::black);
}

}  // namespace quillaro::app
