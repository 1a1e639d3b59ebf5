// BentoLayout: the three card frames of the home dashboard for a page area of
// a given size. The panel also grows its pages out of these frames, so both
// compute them from here.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace quillaro::app {

struct BentoLayout {
    explicit BentoLayout(QSizeF size);

    QRectF inner;     // inside the dashboard's margins
    QRectF agents;    // across the top
    QRectF sessions;  // bottom left
    QRectF settings;  // bottom right

    static constexpr double gap = 10;
};

}  // namespace quillaro::app
