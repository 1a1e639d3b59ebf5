// PanelShadow: the soft shadow around the panel card, drawn into the margin
// its window keeps for it under a compositor: black, falling a little below
// the card. It is blurred once per card size and pixel ratio and kept, so
// the card's own repaints copy it at most, and only where they reach past
// the card's inside.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

class QPainter;

namespace quillaro::app {

class PanelShadow {
public:
    static constexpr double blur = 18;
    static constexpr double drop = 6;
    static constexpr double opacity = 0.4;

    // The shadow of `outline` (in `card`'s coordinates, the card's whole
    // outline), painted around `card` within `bounds`, where `repainted`
    // reaches its area.
    void paint(QPainter& painter, const QRectF& bounds, const QRectF& card, const QPainterPath& outline,
               const QRegion& repainted);
    // Lets the kept picture go (the window hid).
    void forget() { picture_ = QImage(); }

private:
    QImage picture_;  // of the bounds
    QSizeF bounds_, card_;
};

}  // namespace quillaro::app
