#include "app/look/kept_shapes.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/look/continuous_corners.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

QImage canvas(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(240, 240, 235));
    return image;
}

// The largest difference of any channel of any pixel.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
    }
    return largest;
}

// Drawn the first time in bands and after from its picture, a shape lands as
// the painter draws it: at a fraction of a pixel, at ratio 1 and 2, faded,
// filled and outlined, upright and turned (which is drawn as it is).
TEST(KeptShapes, DrawTheShapeAsThePainterDoes) {
    const struct Case {
        const char* name;
        QPointF at;
        qreal ratio;
        double opacity;
        QColor fill;
        QPen pen;
        double turn;
    } cases[] = {
        {"filled", {10.3, 12.6}, 1, 1, QColor(30, 120, 220), Qt::NoPen, 0},
        {"filled at 2", {10.3, 12.6}, 2, 1, QColor(30, 120, 220), Qt::NoPen, 0},
        {"outlined faded", {7.5, 9.25}, 2, 0.6, Qt::transparent, QPen(QColor(200, 40, 40, 180), 1.4), 0},
        {"both", {4, 4}, 2, 1, QColor(255, 255, 255, 230), QPen(QColor(0, 0, 0, 40), 1), 0},
        {"turned", {60, 10}, 2, 1, QColor(30, 120, 220), QPen(Qt::black, 1), 20},
    };
    const QPainterPath shape = continuousRoundedRect(QRectF(0, 0, 150, 44), 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto draw = [&](QPainter& p, bool kept) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(c.opacity);
            p.translate(c.at);
            p.rotate(c.turn);
            if (kept) {
                paintKeptShape(p, shape, c.fill, c.pen);
            } else {
                p.setPen(c.pen);
                p.setBrush(c.fill.alpha() ? QBrush(c.fill) : QBrush(Qt::NoBrush));
                p.drawPath(shape);
            }
        };
        QImage direct = canvas({200, 120}, c.ratio);
        {
            QPainter p(&direct);
            draw(p, false);
        }
        for (const char* time : {"first", "second", "third"}) {
            SCOPED_TRACE(time);
            QImage kept = canvas({200, 120}, c.ratio);
            QPainter p(&kept);
            draw(p, true);
            p.end();
            // A faded colour through a faded picture rounds once more.
            EXPECT_LE(largestDifference(kept, direct), 2);
        }
    }
}

// A shape at rest is drawn into its picture once; one that changes every
// frame (a fading colour) never is.
TEST(KeptShapes, APictureIsDrawnOnlyForAShapeSeenAgain) {
    QImage image = canvas({200, 120}, 2);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(5.5, 5.5, 120, 40), 20);
    const int before = keptShapesDrawn();
    for (int frame = 0; frame < 10; ++frame) paintKeptShape(p, shape, QColor(10, 20, 30));
    EXPECT_EQ(keptShapesDrawn(), before + 1);
    for (int frame = 0; frame < 10; ++frame) paintKeptShape(p, shape, QColor(10, 20, 30 + frame));
    EXPECT_EQ(keptShapesDrawn(), before + 1);
}

}  // namespace
}  // namespace quillaro::testing
