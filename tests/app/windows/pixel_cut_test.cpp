#include "app/windows/pixel_cut.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillaro::app {
namespace {

// A window's picture of solid runs (opaque card, clear margin) broken by
// single translucent pixels, some of them inside runs of eight.
QImage pictureAt(QSize size, qreal ratio) {
    QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int band = (x / 11 + y / 7) % 4;
            const int alpha = band == 0 ? 0 : band == 3 && (x * 7 + y * 3) % 5 == 0 ? 90 + (x % 3) * 60 : 255;
            line[x] = qPremultiply(qRgba(200, 120, 40, alpha));
        }
    }
    return picture;
}

// A window pixel's device pixels reach from its edges, each rounded to the
// nearest device pixel (a half up), as the display cuts the window.
int edge(int logical, qreal ratio) { return int(std::floor(logical * ratio + 0.5)); }

// A window pixel is inside when its device pixels are on average at least half opaque.
bool insideByHand(const QImage& picture, int x, int y, qreal ratio) {
    const int left = std::min(picture.width(), edge(x, ratio));
    const int right = std::min(picture.width(), edge(x + 1, ratio));
    const int top = std::min(picture.height(), edge(y, ratio));
    const int bottom = std::min(picture.height(), edge(y + 1, ratio));
    long alpha = 0, count = 0;
    for (int dy = top; dy < bottom; ++dy)
        for (int dx = left; dx < right; ++dx, ++count) alpha += qAlpha(picture.pixel(dx, dy));
    return count > 0 && alpha >= 128 * count;
}

TEST(PixelCut, DecidesEveryPixelAsItsDevicePixelsSayAtEveryRatio) {
    const QSize size(61, 23);  // not a whole number of bytes across
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage original = pictureAt(size, ratio);
        QImage picture = original;
        PixelCut cut(size);
        EXPECT_TRUE(cut.update(picture, ratio, QRegion(QRect(QPoint(), size))));
        const QRegion inside = cut.region();
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(inside.contains(QPoint(x, y)), insideByHand(original, x, y, ratio)) << x << "," << y;
        // Inside, the window shows every device pixel at full strength.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (!inside.contains(QPoint(x, y))) continue;
                for (int dy = edge(y, ratio); dy < std::min(picture.height(), edge(y + 1, ratio)); ++dy)
                    for (int dx = edge(x, ratio); dx < std::min(picture.width(), edge(x + 1, ratio)); ++dx)
                        ASSERT_EQ(qAlpha(picture.pixel(dx, dy)), 255) << dx << "," << dy;
            }
        // The same picture again moves no pixel.
        EXPECT_FALSE(cut.update(picture, ratio, QRegion(QRect(QPoint(), size))));
    }
}

// A window's region is asked for once and then kept part by part as frames
// repaint parts of it: it stays that of the whole window's cut.
TEST(PixelCut, ItsRegionFollowsTheRepaintedPartsAsAWholeCutWould) {
    const QSize size(61, 23);
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage picture = pictureAt(size, ratio);
        PixelCut kept(size);
        kept.update(picture, ratio, QRegion(QRect(QPoint(), size)));
        (void)kept.region();
        // Two parts, across byte edges, repainted clear and then with the pattern moved on.
        const QRegion parts = QRegion(5, 3, 17, 9) + QRegion(30, 10, 29, 12);
        const QImage moved = pictureAt(size + QSize(9, 4), ratio).copy(QRect(QPoint(9, 4) * ratio, picture.size()));
        for (const QRect& part : parts) {
            const QRect device(part.topLeft() * ratio, part.size() * ratio);
            for (int y = device.top(); y <= device.bottom(); ++y)
                for (int x = device.left(); x <= device.right(); ++x) picture.setPixel(x, y, moved.pixel(x, y));
        }
        EXPECT_TRUE(kept.update(picture, ratio, parts));
        QImage again = picture;
        PixelCut whole(size);
        whole.update(again, ratio, QRegion(QRect(QPoint(), size)));
        const QRegion apart = kept.region().xored(whole.region());
        EXPECT_TRUE(apart.isEmpty()) << apart.rectCount() << " rectangles apart around (" << apart.boundingRect().x()
                                     << ", " << apart.boundingRect().y() << ")";
    }
}

}  // namespace
}  // namespace quillaro::app
