/*
 * Holds CentredLine to the pixels QPainter::drawText gives for the same text centred in the same
 * box, and checks when a kept line may be reused. A line is built from a text and a painter
 * already set up, then asked through drawsAs whether it still fits before draw puts it in a box.
 * The first test compares images over many painter states; the second changes the text or one part
 * of the painter's state and expects a refusal.
 */
#include "app/look/centred_line.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

#include "app/look/fonts.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

// Sized in device pixels but painted in logical ones: at ratio 1.25 the 90 by 40 canvas is 113 by
// 50 pixels. The transparent fill gives compared images the same start.
QImage canvas(qreal ratio) {
    QImage image(QSize(90, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Laid out once, a line lands where drawText lands it, pixel for pixel: at
// ratio 1, 1.25 and 2, scaled, at fractions of a pixel, faded, right to
// left, and cut to its box where it passes it (the widest count here).
TEST(CentredLine, DrawsAsDrawTextDraws) {
    const QString texts[] = {QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("1024"),
                             QStringLiteral("שלום")};
    for (const qreal ratio : {1.0, 1.25, 2.0})
        for (const qreal scale : {1.0, 0.87, 1.3})
            for (const qreal offset : {0.0, 0.3, 0.71})
                for (const QString& text : texts) {
                    // The offset enters here and in the translation, so fractions add up: at 0.71
                    // and scale 0.87 the box's left edge lands at 6.21 + 0.87 * 10.84, about 15.64
                    // logical pixels.
                    const QRectF box(10.13 + offset, 8.4, 22, 14.4);
                    const auto setUp = [&](QPainter& painter) {
                        painter.setRenderHint(QPainter::Antialiasing);
                        painter.translate(5.5 + offset, 3.2);
                        painter.scale(scale, scale);
                        painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
                        painter.setFont(uiFont(8.55, QFont::Bold));
                        painter.setPen(Qt::white);
                        painter.setOpacity(0.8);
                    };
                    QImage expected = canvas(ratio);
                    {
                        QPainter painter(&expected);
                        setUp(painter);
                        painter.drawText(box, Qt::AlignCenter, text);
                    }
                    // Guards the comparison: if drawText drew nothing, two blank images would
                    // match.
                    ASSERT_NE(expected, canvas(ratio));
                    // Outlives the frame loop, so the second frame draws a line laid out with a
                    // painter that is already gone.
                    std::optional<CentredLine> line;
                    for (int frame = 0; frame < 2; ++frame) {  // laid out on the first, kept for the second
                        QImage kept = canvas(ratio);
                        QPainter painter(&kept);
                        setUp(painter);
                        if (!line) line.emplace(text, painter);
                        ASSERT_TRUE(line->drawsAs(text, painter));
                        line->draw(painter, box);
                        painter.end();
                        EXPECT_EQ(kept, expected) << text.toStdString() << " at ratio " << ratio << ", scale "
                                                  << scale << ", offset " << offset << ", frame " << frame;
                    }
                }
}

// A line laid out for one font, device or direction is not taken for another's.
TEST(CentredLine, IsLaidOutAgainForAnotherFontDeviceOrDirection) {
    QImage image = canvas(1), sharper(QSize(10, 10), QImage::Format_ARGB32_Premultiplied);
    // Differs from the first image in vertical resolution, which a font sized in points depends
    // on.
    sharper.setDotsPerMeterY(sharper.dotsPerMeterY() * 2);
    QPainter painter(&image);
    painter.setFont(uiFont(8.55, QFont::Bold));
    const CentredLine line(QStringLiteral("3"), painter);
    EXPECT_TRUE(line.drawsAs(QStringLiteral("3"), painter));
    EXPECT_FALSE(line.drawsAs(QStringLiteral("4"), painter));
    painter.setLayoutDirection(Qt::RightToLeft);
    EXPECT_FALSE(line.drawsAs(QStringLiteral("3"), painter));
    // Restored so that the next refusal can come only from the font size.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(uiFont(9, QFont::Bold));
    EXPECT_FALSE(line.drawsAs(QStringLiteral("3"), painter));
    painter.end();
    QPainter other(&sharper);
    other.setFont(uiFont(8.55, QFont::Bold));
    EXPECT_FALSE(line.drawsAs(QStringLiteral("3"), other));
}

}  // namespace
}  // namespace quillaro::testing
