/*
 * Checks softFocusReduced against a slow reference built here from plain loops. A drawn picture is
 * averaged down by a whole factor, then, where the remaining reach is large enough, split into
 * four masks that blurAlphaMask treats one at a time and that are joined again. The test runs both
 * ways at several radii and compares them pixel by pixel. All values stay premultiplied
 * throughout.
 */
#include "app/onboarding/soft_focus.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/look/alpha_blur.h"

namespace quillaro::app {
namespace {

// Coloured shapes, one see-through, on a clear picture.
QImage shapes() {
    // 121 × 83 divides evenly by none of the factors tried (2, 4, 6), so the last column and row
    // of squares always hang over the edge.
    QImage picture(121, 83, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 10));
    p.drawEllipse(QRectF(8, 6, 50, 44));
    p.setBrush(QColor::fromRgbF(0.1f, 0.3f, 0.9f, 0.6f));
    p.drawRect(QRectF(40, 30, 70, 40));
    return picture;
}

// Each pixel of the reduced copy the mean of its `shrink` × `shrink` square.
QImage reducedByMeans(const QImage& picture, int shrink) {
    // Rounded up, so a partial square still gets a pixel: 121 wide at a shrink of 6 gives 21.
    QImage reduced((picture.width() + shrink - 1) / shrink, (picture.height() + shrink - 1) / shrink,
                   QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x) {
            double sums[4] = {};
            for (int dy = 0; dy < shrink; ++dy)
                for (int dx = 0; dx < shrink; ++dx) {
                    // Places past the edge add nothing, yet the mean still divides by the full
                    // square, so they count as clear.
                    if (x * shrink + dx >= picture.width() || y * shrink + dy >= picture.height()) continue;
                    // In this format pixel() returns the stored premultiplied values, so clear
                    // pixels don't tint the mean.
                    const QRgb pixel = picture.pixel(x * shrink + dx, y * shrink + dy);
                    sums[0] += qRed(pixel), sums[1] += qGreen(pixel), sums[2] += qBlue(pixel), sums[3] += qAlpha(pixel);
                }
            const auto mean = [&](double sum) { return int(std::lround(sum / (shrink * shrink))); };
            reduced.setPixel(x, y, qRgba(mean(sums[0]), mean(sums[1]), mean(sums[2]), mean(sums[3])));
        }
    return reduced;
}

// Each channel blurred on its own by the kit's alpha blur.
QImage blurredChannelByChannel(const QImage& picture, qreal reach) {
    QImage channels[4];
    for (int c = 0; c < 4; ++c) {
        QImage mask(picture.size(), QImage::Format_Alpha8);
        // A QRgb holds blue in its lowest byte, then green, red and alpha, hence channels[2] is
        // red below.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) mask.scanLine(y)[x] = uchar((picture.pixel(x, y) >> (8 * c)) & 0xff);
        channels[c] = blurAlphaMask(mask, reach);
    }
    QImage blurred(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int a = channels[3].constScanLine(y)[x];
            // Blurred and rounded apart, a colour could end above its alpha, which a premultiplied
            // pixel must not have.
            const auto colour = [&](int c) { return std::min<int>(channels[c].constScanLine(y)[x], a); };
            blurred.setPixel(x, y, qRgba(colour(2), colour(1), colour(0), a));
        }
    return blurred;
}

// Worked out on a copy reduced by a whole factor and blurred there, every
// channel of the premultiplied picture at once, as each would be alone.
TEST(SoftFocus, BlursEveryChannelOfAReducedCopyAsTheAlphaBlurDoesOne) {
    const QImage picture = shapes();
    // The radius over the shrink decides: 2.5 / 2 = 1.25 stays unblurred, 3 / 2 = 1.5 is just
    // enough.
    const struct {
        qreal radius;
        int shrink;
        bool blurred;  // a reach of 1.5 reduced pixels or more is blurred; less, the reduction does it
    } cases[] = {{2.5, 2, false}, {3, 2, true}, {4, 2, true}, {6.5, 4, true}, {11, 6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius);
        const QImage reduced = reducedByMeans(picture, c.shrink);
        const QImage expected = c.blurred ? blurredChannelByChannel(reduced, c.radius / c.shrink) : reduced;
        const QImage actual = softFocusReduced(picture, c.radius);
        // Fatal, because the loop reads both pictures at the same coordinates.
        ASSERT_EQ(actual.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                  std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
                ASSERT_LE(std::max({qRed(a), qGreen(a), qBlue(a)}), qAlpha(a)) << x << "," << y;
            }
        // One level of difference is left for rounding.
        EXPECT_LE(worst, 1);
    }
    // Here the result must equal the input, full size included.
    EXPECT_EQ(softFocusReduced(picture, 0.9), picture);
}

}  // namespace
}  // namespace quillaro::app
