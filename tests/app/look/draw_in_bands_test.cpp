#include "app/look/draw_in_bands.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

namespace quillaro::app {
namespace {

// A small soft picture, steep from row to row, as a blurred one is before
// it is scaled to its place.
QImage softPicture() {
    QImage picture(70, 24, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int a = std::clamp(10 * y + (x % 7), 0, 255);
            picture.setPixel(x, y, qRgba(a / 2, a / 3, a, a));
        }
    return picture;
}

QImage canvas(qreal ratio) {
    QImage image(QSize(300, 220) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Times the calling thread went to sleep.
long sleeps() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// A small picture scaled up in bands shows as drawn whole, with no seam
// where two bands meet, and its bands stay short enough that Qt draws them
// on the calling thread rather than sharing them out and waiting.
TEST(DrawInBands, APictureScaledUpShowsAsDrawnWholeWithoutWaitingForThreads) {
    const QImage picture = softPicture();
    for (const qreal ratio : {1.0, 2.0}) {
        for (const qreal scale : {1.0, 0.96}) {
            SCOPED_TRACE(testing::Message() << "@" << ratio << " scaled " << scale);
            const QRectF target(12, 8.25, 280, 200);
            const auto draw = [&](QImage& onto, bool inBands) {
                QPainter p(&onto);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.translate(150, 110);
                p.scale(scale, scale);
                p.translate(-150, -110);
                if (inBands) drawInBands(p, target, picture);
                else p.drawImage(target, picture);
            };
            QImage whole = canvas(ratio), banded = canvas(ratio);
            draw(whole, false);
            const long before = sleeps();
            draw(banded, true);
            EXPECT_EQ(sleeps(), before);
            int worst = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    worst = std::max(worst, std::abs(qAlpha(whole.pixel(x, y)) - qAlpha(banded.pixel(x, y))));
            EXPECT_LE(worst, 2);
        }
    }
}

// A card's picture on its way in, shrunk, faded and smoothly scaled, drawn
// in bands of the device's rows lands exactly as drawn in one piece, and
// without the waits one piece that tall costs.
TEST(DrawInBands, AFadingShrunkCardInDeviceBandsShowsExactlyAsDrawnWhole) {
    QImage card(260, 150, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x) card.setPixel(x, y, qRgba(x % 256, (3 * y) % 256, 90, 255));
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "@" << ratio);
        card.setDevicePixelRatio(ratio);
        const QPointF at(20, 30);
        const auto draw = [&](QImage& onto, bool inBands) {
            QPainter p(&onto);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setOpacity(0.6);
            p.translate(150.3, 70.7);
            p.scale(0.93, 0.93);
            p.translate(-150.3, -70.7);
            const auto once = [&] { p.drawImage(at, card); };
            if (!inBands) return once();
            const QRect area = p.deviceTransform().mapRect(QRectF(at, card.deviceIndependentSize())).toAlignedRect();
            drawInDeviceBands(p, area, kRowsDrawnAtOnce, once);
        };
        QImage whole = canvas(ratio), banded = canvas(ratio);
        draw(whole, false);
        const long before = sleeps();
        draw(banded, true);
        EXPECT_EQ(sleeps(), before);
        EXPECT_EQ(whole, banded);
    }
}

}  // namespace
}  // namespace quillaro::app
