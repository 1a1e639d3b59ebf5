#include "app/windows/pixel_cut.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <random>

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

// Runs of clear, opaque and translucent pixels of random lengths and colours,
// as a card's blurred shadow breaks the bulk of a window.
QImage randomPicture(QSize size, unsigned seed) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width();) {
            const int kind = int(random() % 3), run = 1 + int(random() % 20);
            for (int end = std::min(size.width(), x + run); x < end; ++x) {
                const int alpha = kind == 0 ? 0 : kind == 1 ? 255 : int(random() % 256);
                line[x] = qPremultiply(qRgba(int(random() % 256), int(random() % 256), int(random() % 256), alpha));
            }
        }
    }
    return picture;
}

// A card over the soft shadow around it, painted as the popup paints.
QImage shadowedPicture(QSize size) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shadow(QPointF(size.width() / 2.0, size.height() / 2.0), size.width() / 2.0);
    shadow.setColorAt(0, QColor(20, 30, 60, 230));
    shadow.setColorAt(1, Qt::transparent);
    painter.fillRect(picture.rect(), shadow);
    painter.setBrush(QColor(240, 200, 90));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(picture.rect()).adjusted(size.width() / 4.0, 3.5, -size.width() / 4.0, -3.5), 6, 6);
    return picture;
}

// The cut of one window pixel, found the plain way: inside or not, and its
// device pixels brought up to full opacity over its own colour when inside.
bool cutByHand(QImage& picture, int x, int y, qreal ratio) {
    if (!insideByHand(picture, x, y, ratio)) return false;
    const int left = std::min(picture.width(), edge(x, ratio)), right = std::min(picture.width(), edge(x + 1, ratio));
    const int top = std::min(picture.height(), edge(y, ratio)), bottom = std::min(picture.height(), edge(y + 1, ratio));
    long alpha = 0, red = 0, green = 0, blue = 0;
    for (int dy = top; dy < bottom; ++dy)
        for (int dx = left; dx < right; ++dx) {
            const QRgb p = picture.pixel(dx, dy);
            alpha += qAlpha(p), red += qRed(p), green += qGreen(p), blue += qBlue(p);
        }
    const long r = red * 255 / alpha, g = green * 255 / alpha, b = blue * 255 / alpha;
    for (int dy = top; dy < bottom; ++dy)
        for (int dx = left; dx < right; ++dx) {
            const QRgb p = picture.pixel(dx, dy);
            const long rest = 255 - qAlpha(p);
            picture.setPixel(dx, dy, qRgba(int(qRed(p) + (r * rest + 127) / 255), int(qGreen(p) + (g * rest + 127) / 255),
                                           int(qBlue(p) + (b * rest + 127) / 255), 255));
        }
    return true;
}

// Every pixel decided, and every device pixel brought up, bit for bit as the
// plain way does, over random and painted pictures and pictures that end
// short of the window's last pixels, at every ratio.
TEST(PixelCut, CutsAndBringsUpEveryPixelAsThePlainWayDoes) {
    const QSize size(77, 29);
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QSize device = (QSizeF(size) * ratio).toSize();
        for (const auto& [name, original] :
             {std::pair{"random", randomPicture(device, 7)}, std::pair{"shadowed", shadowedPicture(device)},
              std::pair{"short", randomPicture(device - QSize(3, 2), 11)}}) {
            SCOPED_TRACE(::testing::Message() << name << " at " << ratio);
            QImage picture = original, byHand = original;
            PixelCut cut(size);
            cut.update(picture, ratio, QRegion(QRect(QPoint(), size)));
            const QRegion inside = cut.region();
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(inside.contains(QPoint(x, y)), cutByHand(byHand, x, y, ratio)) << x << "," << y;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    ASSERT_EQ(picture.pixel(x, y), byHand.pixel(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace quillaro::app
