// CardShadow: the onboarding card's two shadows, black at 0.45 blurred 36
// and 18 points down, and black at 0.25 blurred 3 and 1 point down, drawn
// around the card (never through its translucent glass). The soft shadows
// are blurred at a fraction of the pixels and scaled up; the picture is
// kept while the card's size stays, one for each of the last two pixel
// ratios (the window's own and a picture's it is rendered into).
#pragma once

#include <QImage>
#include <QRectF>

#include "app/look/kept_per_ratio.h"

class QPainter;

namespace quillaro::app {

class CardShadow {
public:
    // Paints the shadows of the rounded card `card` (corner radius `radius`).
    void paint(QPainter& painter, const QRectF& card, double radius, qreal ratio);
    // The shadows' picture for a card of `size` at `ratio`, as paint() copies it.
    const QImage& picture(QSizeF size, double radius, qreal ratio);

private:
    struct Kept {
        QImage picture;
        QSizeF size;
        double radius = 0;
    };
    static QImage build(QSizeF card, double radius, qreal ratio);

    KeptPerRatio<Kept> kept_;
};

}  // namespace quillaro::app
