// Soft shadows without Qt's private blur: a Gaussian blur of an alpha mask,
// and a shadow of a shape painted with it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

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

// A rounded box's shadow in pieces, for a caller that keeps it: the shadow
// of the box shortened to where its corners' blur ends, with a short run of
// the equal columns and rows along its sides, which is laid again and again
// to the box's length as it is painted; the flat middle is one colour. It
// holds the four corners and strips along the sides, where the whole
// picture held every pixel (a dashboard card's is about 2 MiB at ratio 2).
// A box too small to leave a run keeps its whole picture.
struct ShadowPieces {
    QImage picture;   // the shortened box's shadow, in device pixels
    QRect equal;      // its columns and rows that are laid again along the sides
    QSize cut;        // how many pixels longer each of those runs is in the whole
    int spread = 0;   // how far the shadow reaches past the box, in device pixels
};

// The pieces of the shadow paintBlurredShadow paints for
// continuousRoundedRect(a box of `size`, `corner`), upright, at `ratio`
// device pixels to the point.
ShadowPieces boxShadowPieces(QSizeF size, qreal corner, const QColor& color, qreal blur, qreal ratio);

// Paints `pieces` under `box`, in the painter's coordinates. On whole device
// pixels the pixels are the whole shadow's, within a level where the
// painter's opacity blends them.
void paintShadowPieces(QPainter& painter, const QRectF& box, const ShadowPieces& pieces);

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
