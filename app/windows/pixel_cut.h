// PixelCut: which pixels of a translucent window a display without a
// compositor shows. A window pixel is inside when its device pixels are, on
// average, at least half opaque (where a painted outline runs through its
// middle). Inside, the window shows each pixel at full strength: what it
// paints over the pixel's own colour, not over black.
#pragma once

#include <QImage>
#include <QRegion>

#include <optional>
#include <vector>

namespace quillaro::app {

class PixelCut {
public:
    // A cut of a window of `size` (window pixels) with every pixel outside.
    explicit PixelCut(QSize size = QSize());

    // Decides the pixels of `area` (window pixels) from `picture`, the
    // window's pixels at `ratio`, premultiplied, and brings the device pixels
    // of those inside up to full opacity in place. A pixel already brought
    // up stays as it is. Returns whether a pixel changed sides.
    bool update(QImage& picture, qreal ratio, const QRegion& area);

    QSize size() const { return bits_.size(); }
    // The pixels inside; a cut with none is a point outside the window (an
    // empty mask would show it whole).
    QRegion region() const;
    bool empty() const;

private:
    // The pixels inside `rect`, as a region.
    QRegion insideOf(const QRect& rect) const;

    QImage bits_;  // one bit per window pixel, least significant first
    // The pixels inside as a region, once asked for; kept up to date part by
    // part, as the parts of a frame are decided again.
    mutable std::optional<QRegion> inside_;
    // Where each window pixel of a part starts, in device pixels, at a
    // fractional ratio: kept so that a frame's parts allocate nothing.
    std::vector<int> lefts_;
};

}  // namespace quillaro::app
