#include "app/look/alpha_blur.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include "app/look/continuous_corners.h"
#include "app_support/golden.h"

namespace quillaro::app {

namespace {

QImage squareMask() {
    QImage mask(64, 64, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter(&mask).fillRect(QRect(20, 20, 24, 24), Qt::black);
    return mask;
}

double alphaSum(const QImage& alpha) {
    double sum = 0;
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x) sum += alpha.constScanLine(y)[x];
    return sum;
}

TEST(BlurAlphaMask, SpreadsEdgesEvenlyAndKeepsTheTotal) {
    const QImage blurred = blurAlphaMask(squareMask(), 8);
    ASSERT_EQ(blurred.format(), QImage::Format_Alpha8);
    ASSERT_EQ(blurred.size(), QSize(64, 64));
    const auto at = [&](int x, int y) { return int(blurred.constScanLine(y)[x]); };
    EXPECT_GE(at(32, 32), 254);
    EXPECT_EQ(at(0, 0), 0);
    // The edge between columns 19 and 20 lands halfway; the profile falls off
    // the same way on both sides.
    EXPECT_NEAR(at(20, 32) + at(19, 32), 255, 2);
    EXPECT_EQ(at(16, 32), at(47, 32));
    for (int x = 8; x < 32; ++x) EXPECT_LE(at(x, 32), at(x + 1, 32));
    EXPECT_NEAR(alphaSum(blurred), 24 * 24 * 255, 24 * 24 * 255 * 0.01);
}

TEST(BlurAlphaMask, NoRadiusKeepsTheMask) {
    const QImage same = blurAlphaMask(squareMask(), 0);
    EXPECT_EQ(same, squareMask().convertToFormat(QImage::Format_Alpha8));
}

TEST(PaintBlurredShadow, LandsUnderTheShapeMovedByTheOffsetAtEitherRatio) {
    for (const qreal ratio : {1.0, 2.0}) {
        QImage canvas(QSize(60, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.translate(5, 0);
            QPainterPath square;
            square.addRect(5, 10, 20, 20);
            paintBlurredShadow(painter, square, QColor(255, 0, 0, 128), 4, QPointF(0, 5));
        }
        // The centre of the shadow's weight: the square's centre (20, 25) plus the offset.
        double sum = 0, sx = 0, sy = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb pixel = canvas.pixel(x, y);
                sum += qAlpha(pixel);
                sx += qAlpha(pixel) * (x + 0.5);
                sy += qAlpha(pixel) * (y + 0.5);
                ASSERT_EQ(qGreen(pixel), 0);
            }
        EXPECT_NEAR(sx / sum / ratio, 20, 0.05) << ratio;
        EXPECT_NEAR(sy / sum / ratio, 25, 0.05) << ratio;
        EXPECT_NEAR(qAlpha(canvas.pixel(QPoint(20, 25) * ratio)), 128, 2);
        const QRgb middle = canvas.pixel(QPoint(20, 25) * ratio);
        EXPECT_EQ(qRed(middle), qAlpha(middle));  // premultiplied full red
    }
}

// The shadow as blurred whole: the shape's mask over the whole canvas,
// blurred and coloured, as a first principle to hold the painted one to.
QImage wholeShadow(const QPainterPath& shape, QRgb color, qreal radius, QPointF offset, qreal ratio, QSize size) {
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(QTransform::fromScale(ratio, ratio).map(shape.translated(offset)), Qt::black);
    }
    const QImage blurred = blurAlphaMask(mask, radius * ratio);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb p = qPremultiply(color);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const uint a = blurred.constScanLine(y)[x];
            shadow.setPixel(x, y, qRgba(qRed(p) * a / 255, qGreen(p) * a / 255, qBlue(p) * a / 255, qAlpha(p) * a / 255));
        }
    return shadow;
}

// A box's shadow is blurred at its size in whole device pixels and laid over
// the box where it stands: on whole pixels it is the whole blur exactly,
// between them within a few levels of it, whatever its length and ratio.
TEST(PaintBlurredShadow, ABoxsShadowIsTheWholeBlurWhateverItsLengthPlaceAndRatio) {
    struct Case {
        QRectF box;
        qreal corner, blur, ratio;
        int worst;
    };
    const Case cases[] = {
        // Dropped by 1.8 onto whole device pixels:
        {{30.5, 40.2, 300.5, 80}, 20, 16, 2, 0},    // a card
        {{35, 38.2, 420, 44}, 22, 16.2, 1, 0},      // a capsule
        {{32, 36.2, 200, 160}, 0, 4.5, 2, 0},       // a plain box
        {{30.3, 40.7, 300.4, 80.6}, 20, 16, 2, 4},  // a card between pixels
        {{35.5, 38.25, 420, 44.3}, 22.15, 16.2, 1, 4},  // a capsule between pixels
        {{40.6, 44.1, 260, 50}, 100, 12, 2, 4},     // a corner larger than the box allows
        {{30.2, 40.9, 300, 50}, 20, 10, 2, 4},      // a corner easing towards the capsule
        {{30, 40, 90.5, 400.25}, 9.9, 4.5, 2, 4},   // tall
    };
    for (const Case& c : cases) {
        const QSize size = (QSizeF(c.box.right() + 60, c.box.bottom() + 60) * c.ratio).toSize();
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(c.ratio);
        canvas.fill(Qt::transparent);
        QPainterPath shape;
        if (c.corner > 0) shape = continuousRoundedRect(c.box, c.corner);
        else shape.addRect(c.box);
        const QColor color(20, 40, 200, 150);
        // First in another colour (a glow fading between two), then twice in
        // this one: the last time from what the one before kept.
        for (const QColor& shown : {QColor(200, 90, 10, 90), color, color}) {
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            painter.translate(3, -2);
            paintBlurredShadow(painter, shape, shown, c.blur, QPointF(-3, 2 + 1.8));
        }
        EXPECT_LE(worstDifference(canvas, wholeShadow(shape, color.rgba(), c.blur, {0, 1.8}, c.ratio, size)),
                  c.worst)
            << c.box.width();
    }
}

// A bar easing to a new height moves its edge by a fraction of a pixel on
// each frame: its shadow is blurred again only when its size in whole
// device pixels changes, not on every frame of the easing.
TEST(PaintBlurredShadow, ABoxGrowingByFractionsOfAPixelIsBlurredOncePerWholePixel) {
    QImage canvas(QSize(500, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    const int before = shapesBlurred();
    for (int frame = 0; frame <= 20; ++frame) {
        // From 44 to 45.2 logical pixels high: 88 to 90.4 device pixels.
        const QRectF bar(20.25, 30, 440, 44 + 0.06 * frame);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintBlurredShadow(painter, continuousRoundedRect(bar, bar.height() / 2), QColor(90, 60, 200, 90), 16.2,
                           {0, 7.2});
    }
    EXPECT_LE(shapesBlurred() - before, 3);
}

// A shadow painted into a picture its painter keeps (a dashboard card's) is
// not kept here too: painted twice it is blurred twice; once that painter is
// done, the same shadow is kept again.
TEST(PaintBlurredShadow, IsNotKeptWhileItsPainterKeepsItsOwnPicture) {
    QImage canvas(QSize(300, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    const auto paintTwice = [&] {
        for (int frame = 0; frame < 2; ++frame) {
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            paintBlurredShadow(painter, continuousRoundedRect({20, 30, 231, 117}, 22), QColor(0, 0, 0), 13, {0, 4});
        }
    };
    const int before = shapesBlurred();
    {
        const ShadowsLeftUnkept unkept;
        paintTwice();
    }
    EXPECT_EQ(shapesBlurred() - before, 2);
    paintTwice();
    EXPECT_EQ(shapesBlurred() - before, 3);
}

// A card on the popup's ring: its shadow, blurred upright and turned with
// it, stays within a few levels of the turned card's own blur, at every
// angle, size and ratio, and at any strength of its colour.
TEST(PaintBlurredShadow, ATurnedCardsShadowIsCloseToItsTurnedBlur) {
    struct Case {
        QRectF card;
        qreal angle, ratio;
        int alpha;
    };
    const Case cases[] = {
        {{0, -19.3, 165.6, 38.6}, 7.5, 2, 128},    // the selection, nearly level
        {{0, -14.1, 165.6, 28.2}, -31, 2, 40},     // further round the ring, faint
        {{0, -16.75, 165.6, 33.5}, 58, 1, 90},
        {{0, -30.4, 190.2, 60.8}, -12.25, 2, 128}, // with its actions row
    };
    for (const Case& c : cases) {
        const QSize size(int(420 * c.ratio), int(300 * c.ratio));
        QTransform turn;
        turn.translate(160.4, 150.3);
        turn.rotate(c.angle);
        const QPainterPath shape = continuousRoundedRect(c.card, 9.9);
        const QColor color(0, 0, 0, c.alpha);
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(c.ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.setTransform(turn);
            paintBlurredShadow(painter, shape, color, 4.5, {0, 1.8});
        }
        const QImage turned = wholeShadow(turn.map(shape.translated(0, 1.8)), color.rgba(), 4.5, {}, c.ratio, size);
        int worst = 0;
        double total = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int difference = std::abs(qAlpha(canvas.pixel(x, y)) - qAlpha(turned.pixel(x, y)));
                worst = std::max(worst, difference);
                total += qAlpha(turned.pixel(x, y));
            }
        EXPECT_LE(worst, 4) << c.angle;
        EXPECT_GT(total, 0) << c.angle;
    }
}

}  // namespace

}  // namespace quillaro::app

