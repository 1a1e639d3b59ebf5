// Soft shadows without Qt's private blur: a Gaussian blur of an alpha mask,
// and a shadow of a shape painted with it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;
class QPainterPath;

namespace quillaro::app {

// The alpha channel of `mask` blurred with a Gaussian of standard deviation
// `radius` / 2 (a blur radius in the usual sense: the shadow fades out about
// `radius` pixels from the edge). The result is Format_Alpha8 of the same
// size; pixels outside the mask count as transparent.
QImage blurAlphaMask(const QImage& mask, qreal radius);

// How many masks blurAlphaMask has blurred, to see how often shadows are
// made again.
int shapesBlurred();

// Paints the shadow of `shape`, in the painter's current coordinates, moved by
// `offset` and blurred by `radius` (logical pixels), in `color`. It is drawn
// at the device's resolution.
void paintBlurredShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset);

// While one lasts, the shadows this thread paints are not kept for its next
// frames: for a caller that keeps the picture it paints them into, whose
// pixels would otherwise be held twice (a dashboard card's shadow is about
// 2 MiB at ratio 2).
class ShadowsLeftUnkept {
public:
    ShadowsLeftUnkept();
    ~ShadowsLeftUnkept();
    ShadowsLeftUnkept(const ShadowsLeftUnkept&) = delete;
    ShadowsLeftUnkept& operator=(const ShadowsLeftUnkept&) = delete;

private:
    bool before_;
};

}  // namespace quillaro::app
