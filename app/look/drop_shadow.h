// A soft shadow cast by what a picture already holds, drawn behind it in the
// same picture: a view that moves every frame (the mascot) makes its shadow
// with its own drawing, on the thread that draws it, and its widget copies
// one picture. A soft shadow keeps no fine detail, so its blur runs on a
// reduced copy of the picture's alpha.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

namespace quillaro::app {

struct DropShadow {
    QColor color;
    // Logical pixels: the shadow fades out about three quarters of this far
    // past the shape (a Gaussian of deviation blur / 4, as Qt's drop shadow
    // blurs at ratio 1).
    qreal blur = 0;
    QPointF offset;  // logical pixels

    // Room a picture needs on each side of its shape for the shadow.
    int margin() const;
    bool operator==(const DropShadow&) const = default;
};

// Paints the shadow of `picture`'s own pixels behind them. The picture needs
// `shadow.margin()` of clear room around its shape for the shadow to fit.
void castShadow(QImage& picture, const DropShadow& shadow);

}  // namespace quillaro::app
