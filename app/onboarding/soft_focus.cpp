#include "app/onboarding/soft_focus.h"

#include <algorithm>
#include <cmath>

#include "app/look/alpha_blur.h"

namespace quillaro::app {

namespace {

// The reduced copy keeps a blur of this radius, in its own pixels: scaling
// down and up again spreads the rest. Never less than half size: a faint blur
// at full size costs more than a frame.
constexpr qreal kReducedRadius = 2;
constexpr qreal kLeastShrink = 2;
// Below this the scaling alone spreads it enough.
constexpr qreal kLeastReach = 1.5;

// A Gaussian blur of each channel on its own, through the kit's alpha blur.
QImage blurChannels(const QImage& reduced, qreal reach) {
    QImage channels[4];
    for (int c = 0; c < 4; ++c) {
        QImage mask(reduced.size(), QImage::Format_Alpha8);
        for (int y = 0; y < reduced.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(reduced.constScanLine(y));
            uchar* out = mask.scanLine(y);
            for (int x = 0; x < reduced.width(); ++x) out[x] = uchar((in[x] >> (8 * c)) & 0xff);
        }
        channels[c] = blurAlphaMask(mask, reach);
    }
    QImage blurred(reduced.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < reduced.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(blurred.scanLine(y));
        const uchar* b = channels[0].constScanLine(y);
        const uchar* g = channels[1].constScanLine(y);
        const uchar* r = channels[2].constScanLine(y);
        const uchar* a = channels[3].constScanLine(y);
        // Premultiplied: no colour may exceed its alpha.
        for (int x = 0; x < reduced.width(); ++x)
            out[x] = qRgba(std::min(r[x], a[x]), std::min(g[x], a[x]), std::min(b[x], a[x]), a[x]);
    }
    return blurred;
}

}  // namespace

QImage softFocusReduced(const QImage& picture, qreal radius) {
    // Under a pixel it can't be seen.
    if (!(radius >= 1) || picture.isNull()) return picture;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A wide blur keeps no detail finer than a few pixels: work on a smaller copy.
    const qreal shrink = std::max(kLeastShrink, radius / kReducedRadius);
    const QSize small(std::max(1, int(std::ceil(source.width() / shrink))),
                      std::max(1, int(std::ceil(source.height() / shrink))));
    const QImage reduced = source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qreal reach = radius / shrink;
    return reach < kLeastReach ? reduced : blurChannels(reduced, reach);
}

QImage softFocus(const QImage& picture, qreal radius) {
    if (!(radius >= 1) || picture.isNull()) return picture;
    QImage result = softFocusReduced(picture, radius).scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}

}  // namespace quillaro::app
