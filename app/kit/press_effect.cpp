/*
 * An animated amount from 0 to 1 becomes a scale and a brightness shift, both applied to drawing
 * supplied by the caller. setPressed starts the animation and paint reads it at the caller's time.
 * At rest the content goes straight to the painter; otherwise it passes through an image layer.
 */
#include "app/kit/press_effect.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/kit/animator.h"

namespace quillaro::app {

namespace {
constexpr double kDarken = -0.06;
}

void PressEffect::setPressed(bool pressed, Animator& animator) {
    // Compares with the animation's target, so a repeated call during the ease does not restart
    // it.
    if (pressed == this->pressed()) return;
    animator.animate(amount_, pressed ? 1 : 0, pressed ? Animation::easeOut(0.08) : Animation::easeOut(0.2));
}

// With a scale of 0.96, an amount of 0.5 gives 1 - 0.04 * 0.5 = 0.98.
double PressEffect::scaleAt(double now) const { return 1 + (scale_ - 1) * amount_.value(now); }

double PressEffect::brightnessAt(double now) const { return kDarken * amount_.value(now); }

void PressEffect::paint(QPainter& painter, const QRectF& bounds, double now,
                        const std::function<void(QPainter&)>& content) const {
    const double scale = scaleAt(now);
    const double brightness = brightnessAt(now);
    auto drawScaled = [&](QPainter& p) {
        // Shifting the centre to the origin and back keeps it fixed while the drawing scales.
        p.translate(bounds.center());
        p.scale(scale, scale);
        p.translate(-bounds.center());
        content(p);
    };
    if (brightness == 0) {
        painter.save();
        drawScaled(painter);
        painter.restore();
        return;
    }
    // Brightness works on the finished pixels, so paint into a layer first,
    // at the pixel density the painter really draws with (a widget rendered
    // into an image reports its own ratio, not the image's).
    const QTransform toDevice = painter.deviceTransform();
    // The length of the transformed x unit, which a rotation does not alter; it is kept at 1 or
    // more.
    const qreal ratio = std::max(1.0, std::hypot(toDevice.m11(), toDevice.m12()));
    const QRect box = bounds.toAlignedRect();
    QImage layer(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before shiftBrightness changes the layer's pixels.
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.setFont(painter.font());
        p.translate(-box.topLeft());
        drawScaled(p);
    }
    shiftBrightness(layer, brightness);
    painter.drawImage(box.topLeft(), layer);
}

// The image must hold 32-bit premultiplied pixels. A delta of -0.06 gives a shift of -15; a pixel
// of alpha 128 then changes by -15 * 128 / 255, cut to -7.
void shiftBrightness(QImage& image, double delta) {
    const int shift = int(std::lround(delta * 255));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 0) continue;
            const int d = shift * a / 255;
            // A premultiplied channel may not exceed its alpha, hence the upper bound.
            auto channel = [&](int c) { return std::clamp(c + d, 0, a); };
            line[x] = qRgba(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)), a);
        }
    }
}

}  // namespace quillaro::app
