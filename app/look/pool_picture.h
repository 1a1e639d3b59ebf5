// PoolPicture: a scene drawn into a kept picture on the thread of Qt's own
// pool, then copied onto its view. Qt's raster engine splits every fill
// taller than about a hundred pixel rows over that pool and waits for the
// pieces, unless it already runs there: a scene of many large fills (the
// onboarding intro's glows, rings and figures at ratio 2) spent more of
// its frame handing pieces over and waiting than filling. There, each fill
// is done at once; the copy goes in bands (drawInBands).
// The GUI thread waits for the drawing, so the scene reads what it reads
// as if drawn at home; it must only touch no QPixmap, font or widget.
// A picture is kept for each of the last two ratios painted at.
#pragma once

#include <QImage>
#include <QRect>

#include <functional>

#include "app/look/kept_per_ratio.h"

class QPainter;

namespace quillaro::app {

// Runs `draw` on the thread of Qt's painting pool and waits for it: the
// fills it makes there are done at once. Like a scene, it must touch no
// QPixmap, font or widget.
void drawOnPool(const std::function<void()>& draw);

class PoolPicture {
public:
    // Fills this many device rows tall or taller are split by the raster
    // engine: below that, a scene is drawn best where it is.
    static constexpr int splitRows = 96;

    // Draws the scene of `size` logical pixels with `draw` and paints it
    // through `painter` at the origin, at the ratio the painter draws at
    // (a widget rendered into a picture of another ratio draws at that one).
    void paint(QPainter& painter, QSizeF size, const std::function<void(QPainter&)>& draw);
    // The same for a scene that paints only a part of its area: `draw` gives
    // that part (logical pixels), and only it is copied, and cleared again
    // before the next frame.
    void paintPart(QPainter& painter, QSizeF size, const std::function<QRectF(QPainter&)>& draw);

private:
    struct Kept {
        QImage picture;
        QRect painted;  // device pixels; the rest of the picture is clear
    };
    KeptPerRatio<Kept> pictures_;
};

}  // namespace quillaro::app
