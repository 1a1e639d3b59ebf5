// SoftRender: a widget drawn out of focus on each frame of its reveal (the
// onboarding card growing in). A blur keeps no detail finer than itself, so
// the widget is rendered at a fraction of its pixels (a logical pixel's
// worth at most) and blurred there, and the picture is scaled to its place
// once, as it is drawn. The
// picture it renders into is kept from frame to frame: fresh memory on
// every frame costs more than the drawing.
#pragma once

#include <QImage>
#include <QRectF>

class QWidget;

namespace quillaro::app {

class SoftRender {
public:
    // Renders `widget` and its children blurred by `blur` logical pixels, for
    // a painter at `ratio`.
    void render(QWidget& widget, qreal blur, qreal ratio);
    // The picture, to be drawn scaled over area().
    const QImage& picture() const { return blurred_.isNull() ? rendered_ : blurred_; }
    // The widget's rect and the blur's reach past its edges, in the
    // widget's coordinates.
    QRectF area() const { return area_; }

private:
    QImage canvas_;    // grows only: each frame renders into a part of it
    QImage rendered_;  // that part
    QImage blurred_;
    QRectF area_;
};

}  // namespace quillaro::app
