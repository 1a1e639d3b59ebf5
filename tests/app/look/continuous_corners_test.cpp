#include "app/look/continuous_corners.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace quillaro::app {

namespace {

bool allFinite(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i)
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y)) return false;
    return true;
}

// Every control point inside the rectangle: the curves then are too.
bool heldInside(const QPainterPath& path, const QRectF& rect) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF p = path.elementAt(i);
        if (p.x() < rect.left() - 1e-9 || p.x() > rect.right() + 1e-9 || p.y() < rect.top() - 1e-9 ||
            p.y() > rect.bottom() + 1e-9)
            return false;
    }
    return true;
}

// The greatest distance between points the same way round two outlines,
// which may differ in their elements (a side of no length has none).
double farthestApart(const QPainterPath& a, const QPainterPath& b) {
    double most = 0;
    for (int i = 0; i <= 400; ++i) {
        const QPointF p = a.pointAtPercent(i / 400.0), q = b.pointAtPercent(i / 400.0);
        most = std::max(most, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return most;
}

int mostApart(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) most = std::max(most, std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]));
    return most;
}

QImage filled(const QPainterPath& path, QSize size) {
    QImage image(size, QImage::Format_Alpha8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    return image;
}

TEST(ContinuousRoundedRect, StaysInsideIsSymmetricAndMeetsItsSidesAlongThem) {
    const QRectF rect(10, 10, 180, 100);
    for (const double radius : {4.0, 14.0, 30.0, 45.0, 50.0}) {
        const QPainterPath path = continuousRoundedRect(rect, radius);
        EXPECT_TRUE(heldInside(path, rect)) << radius;
        EXPECT_EQ(path.boundingRect(), rect) << radius;
        const QImage image = filled(path, {200, 120});
        EXPECT_LE(mostApart(image, image.mirrored(true, false)), 1) << radius;
        EXPECT_LE(mostApart(image, image.mirrored(false, true)), 1) << radius;
        // Where a corner leaves a side or comes back to one, the control point
        // beside it lies on that side: no kink where the straight part ends.
        const auto onSide = [&rect](QPointF p) {
            return p.x() == rect.left() || p.x() == rect.right() || p.y() == rect.top() || p.y() == rect.bottom();
        };
        const auto alongSide = [&rect](QPointF end, QPointF control) {
            return (end.x() == rect.left() || end.x() == rect.right()) ? control.x() == end.x() : control.y() == end.y();
        };
        int sideEnds = 0;
        for (int i = 1; i + 2 < path.elementCount(); ++i) {
            if (!path.elementAt(i).isCurveTo()) continue;
            const QPointF start = path.elementAt(i - 1), first = path.elementAt(i), second = path.elementAt(i + 1),
                          end = path.elementAt(i + 2);
            if (onSide(start)) {
                EXPECT_TRUE(alongSide(start, first)) << radius << " at " << i;
            }
            if (onSide(end)) {
                EXPECT_TRUE(alongSide(end, second)) << radius << " at " << i;
            }
            sideEnds += onSide(start) + onSide(end);
        }
        EXPECT_EQ(sideEnds, 8) << radius;
    }
}

TEST(ContinuousRoundedRect, ItsCornerStartsFartherAlongTheSideThanACircularOne) {
    // Radius 40 on a roomy card: the outline leaves the top side 61 from the
    // corner and is already a third of a pixel off it 40 along, where a
    // circular corner would only start; yet it cuts the diagonal about where
    // a circle of the radius does.
    const QPainterPath path = continuousRoundedRect(QRectF(0, 0, 400, 200), 40);
    EXPECT_TRUE(path.contains(QPointF(62, 0.05)));
    EXPECT_FALSE(path.contains(QPointF(40, 0.2)));
    const double circularAtDiagonal = 40 * (1 - 1 / std::sqrt(2.0));
    EXPECT_FALSE(path.contains(QPointF(circularAtDiagonal - 1.2, circularAtDiagonal - 1.2)));
    EXPECT_TRUE(path.contains(QPointF(circularAtDiagonal + 1.2, circularAtDiagonal + 1.2)));
}

TEST(ContinuousRoundedRect, AtHalfTheShorterSideOrMoreIsACapsule) {
    const QRectF rect(5, 5, 120, 40);
    const QPointF ends[] = {{25, 25}, {105, 25}};
    for (const double radius : {20.0, 35.0, 1e9, std::numeric_limits<double>::infinity()}) {
        const QPainterPath path = continuousRoundedRect(rect, radius);
        EXPECT_EQ(farthestApart(path, continuousCapsule(rect)), 0) << radius;
        // Every point of the outline lies on the straight sides or on a half
        // circle of radius 20 around an end's centre.
        for (const QPointF& p : path.toFillPolygon()) {
            const double fromEnd = std::min(std::hypot(p.x() - ends[0].x(), p.y() - ends[0].y()),
                                            std::hypot(p.x() - ends[1].x(), p.y() - ends[1].y()));
            const bool onSide = p.x() >= 25 && p.x() <= 105 && (p.y() == 5 || p.y() == 45);
            EXPECT_TRUE(onSide || std::abs(fromEnd - 20) < 1e-3) << radius << " " << p.x() << "," << p.y();
        }
    }
    // A square at half its side is a circle.
    const QPainterPath circle = continuousCapsule(QRectF(0, 0, 26, 26));
    for (const QPointF& p : circle.toFillPolygon()) EXPECT_NEAR(std::hypot(p.x() - 13, p.y() - 13), 13, 1e-3);
}

TEST(ContinuousRoundedRect, GrowsTowardsACapsuleWithoutAJump) {
    // A morph sweeps the radius through the range where the continuous reach
    // no longer fits: each small step moves the outline only a little.
    const QRectF rect(0, 0, 300, 40);
    QPainterPath before = continuousRoundedRect(rect, 8);
    for (double radius = 8.02; radius <= 20; radius += 0.02) {
        const QPainterPath now = continuousRoundedRect(rect, radius);
        ASSERT_LT(farthestApart(before, now), 0.1) << radius;
        ASSERT_TRUE(heldInside(now, rect)) << radius;
        before = now;
    }
    EXPECT_NEAR(continuousCornerReach(rect, 8), 8 * 1.52866483, 1e-9);
    EXPECT_NEAR(continuousCornerReach(rect, 16), 20, 1e-9);
}

TEST(ContinuousRoundedRect, OddRadiiAndRectanglesGiveSoundShapes) {
    const QRectF rect(2, 3, 60, 30);
    for (const double radius : {0.0, -5.0, std::nan("")}) {
        QPainterPath square;
        square.addRect(rect);
        EXPECT_EQ(filled(continuousRoundedRect(rect, radius), {70, 40}), filled(square, {70, 40})) << radius;
    }
    for (const QRectF& empty : {QRectF(), QRectF(5, 5, 0, 20), QRectF(5, 5, 20, -0.0),
                                QRectF(0, 0, std::numeric_limits<double>::infinity(), 4)})
        EXPECT_TRUE(continuousRoundedRect(empty, 4).isEmpty()) << empty.width() << "x" << empty.height();
    // A rectangle given the other way round is the same rectangle.
    EXPECT_EQ(farthestApart(continuousRoundedRect(QRectF(62, 33, -60, -30), 8), continuousRoundedRect(rect, 8)), 0);
    for (const double radius : {1e-300, 1e300, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_TRUE(allFinite(continuousRoundedRect(QRectF(0, 0, 1e-3, 5), radius))) << radius;
}

TEST(ContinuousRoundedRect, CornersOfTheirOwnRadius) {
    // A chat bubble: 16 everywhere but the bottom right, square at the top left.
    const QRectF rect(0, 0, 200, 80);
    const QPainterPath path = continuousRoundedRect(rect, CornerRadii{0, 16, 5, 16});
    EXPECT_TRUE(heldInside(path, rect));
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_TRUE(path.contains(QPointF(0.05, 0.05)));
    EXPECT_FALSE(path.contains(QPointF(199.5, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(0.5, 79.5)));
    // The small corner leaves its sides 7.6 from the corner; the large ones 24.5.
    EXPECT_TRUE(path.contains(QPointF(192, 79.95)));
    EXPECT_FALSE(path.contains(QPointF(192, 0.05)));
    EXPECT_FALSE(path.contains(QPointF(8, 79.95)));
}

TEST(ContinuousCornerRadius, ReadsBackTheRadiusOfItsOwnShapesOnly) {
    for (const auto& [rect, radius] : {std::pair{QRectF(3.5, 7.25, 300, 80), 20.0}, {QRectF(0, 0, 420, 44), 22.0},
                                       {QRectF(1, 1, 260, 50), 18.0}, {QRectF(0, 0, 90.5, 400.25), 9.9}}) {
        const auto read = continuousCornerRadius(continuousRoundedRect(rect, radius));
        ASSERT_TRUE(read) << radius;
        EXPECT_NEAR(*read, radius, 1e-9);
    }
    QPainterPath circular, square;
    circular.addRoundedRect(QRectF(0, 0, 100, 50), 10, 10);
    square.addRect(QRectF(0, 0, 100, 50));
    EXPECT_FALSE(continuousCornerRadius(circular));
    EXPECT_FALSE(continuousCornerRadius(square));
    EXPECT_FALSE(continuousCornerRadius(continuousRoundedRect(QRectF(0, 0, 100, 50), CornerRadii{10, 10, 10, 4})));
    EXPECT_FALSE(continuousCornerRadius(QPainterPath()));
}

}  // namespace

}  // namespace quillaro::app
