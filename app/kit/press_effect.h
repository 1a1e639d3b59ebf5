// The press effect of nearly every button: while held, the button's drawing
// shrinks about its centre by its own scale and darkens by 0.06; pressing eases
// out over 0.08 s, releasing over 0.2 s. Only the drawing changes: the
// button's size and its neighbours' places stay as they are.
#pragma once

#include <QRectF>
#include <functional>

#include "app/kit/animated_value.h"

class QImage;
class QPainter;

namespace quillaro::app {
class Animator;

class PressEffect {
public:
    explicit PressEffect(double scale) : scale_(scale) {}

    void setPressed(bool pressed, Animator& animator);
    bool pressed() const { return amount_.target() == 1; }

    // The drawing scale and brightness shift at `now`.
    double scaleAt(double now) const;
    double brightnessAt(double now) const;

    // Paints `content` (which draws the whole button, background included)
    // into `bounds` with the effect applied.
    void paint(QPainter& painter, const QRectF& bounds, double now,
               const std::function<void(QPainter&)>& content) const;

private:
    double scale_;
    AnimatedValue amount_;  // 0 at rest, 1 fully pressed
};

// Adds `delta` to the red, green and blue of every pixel (premultiplied, so
// scaled by each pixel's alpha), as a brightness filter does.
void shiftBrightness(QImage& image, double delta);

}  // namespace quillaro::app
