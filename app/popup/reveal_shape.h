// The outlines that grow out of the intro's face: the panel card's (from the
// face to the whole card, corners ending at 20) and the spotlight bar's (from
// the face to the bar's capsule). Both are a rounded rectangle part of the way
// between two rectangles.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace quillaro::app {

struct RoundedOutline {
    QRectF rect;
    double corner = 0;
    QPainterPath path() const;
};

// `progress` 0 is `from` drawn as its circle, 1 is `in` with corners of 20.
RoundedOutline revealShape(double progress, const QRectF& from, const QRectF& in);
// `progress` 0 is `from` with corners of 0.45 of its width, 1 is the capsule of `to`.
RoundedOutline barRevealShape(double progress, const QRectF& from, const QRectF& to);

}  // namespace quillaro::app
