// PanelShadow: the soft shadow around the panel card, drawn into the margin
// its window keeps for it under a compositor: black, falling a little below
// the card. A rounded card's shadow is the same all along each side but for
// its corners, so what is kept is the shadow of a short card of the same
// corners, blurred once per corner and pixel ratio: the window's shadow is
// drawn from it in nine pieces, its corners as they are and its sides drawn
// out to the card's length, and nothing where the card covers it. The
// card's own repaints copy the pieces at most, and only where they reach
// past the card's inside.
#pragma once

#include <QImage>
#include <QRectF>
#include <QRegion>

class QPainter;

namespace quillaro::app {

class PanelShadow {
public:
    static constexpr double blur = 18;
    static constexpr double drop = 6;
    static constexpr double opacity = 0.4;

    // The shadow of the rounded rectangle `card` with corners of `corner`,
    // painted around `card` within `bounds` (both at whole logical pixels),
    // where `repainted` reaches its area.
    void paint(QPainter& painter, const QRect& bounds, const QRect& card, double corner, const QRegion& repainted);
    // Lets the kept picture go (the window hid).
    void forget() { picture_ = QImage(); }

private:
    QImage picture_;  // of the short card within its margins
    QSize shortCard_;
    QMargins margins_;
    double corner_ = 0;
};

}  // namespace quillaro::app
