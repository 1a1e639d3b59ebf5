#include "app/onboarding/soft_focus.h"

#include <algorithm>
#include <cmath>

#include "app/mascot/alpha_blur.h"

namespace {

// Below this the blur is worked out at full size.
constexpr qreal kFullSizeRadius = 4;

}  // namespace

QImage softFocus(const QImage& picture, qreal radius) {
    if (!(radius > 0.05) || picture.isNull()) return picture;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A wide blur keeps no detail finer than a few pixels: work on a smaller copy.
    const qreal shrink = std::max<qreal>(1, radius / kFullSizeRadius);
    const QSize small(std::max(1, int(std::ceil(source.width() / shrink))),
                      std::max(1, int(std::ceil(source.height() / shrink))));
    const QImage reduced =
        shrink > 1 ? source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : source;
    const qreal reach = radius / shrink;

    // Each channel on its own through the kit's alpha blur.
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
    QImage result = shrink > 1 ? blurred.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : blurred;
    result.setDevicePixelRatio(picture.devicePixelRatio());
    return result;
}
