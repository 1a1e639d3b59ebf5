// Placement rules are written in a bottom-left space (origin at the bottom
// left of the primary screen, y up). ScreenSpace converts between that space
// and Qt's top-left global coordinates; nothing else flips y.
#pragma once

#include <QPointF>
#include <QRectF>

namespace quillaro::app {

class ScreenSpace {
public:
    // primaryHeight: the height of the primary screen's full geometry, in
    // logical pixels, which both spaces share as their reference.
    explicit ScreenSpace(double primaryHeight) : primaryHeight_(primaryHeight) {}

    QPointF toQt(QPointF bottomLeft) const { return {bottomLeft.x(), primaryHeight_ - bottomLeft.y()}; }
    QPointF fromQt(QPointF topLeft) const { return {topLeft.x(), primaryHeight_ - topLeft.y()}; }

    // A rectangle keeps its size; its bottom edge in one space is its top edge in the other.
    QRectF toQt(const QRectF& bottomLeft) const;
    QRectF fromQt(const QRectF& topLeft) const { return toQt(topLeft); }

private:
    double primaryHeight_;
};

}  // namespace quillaro::app
