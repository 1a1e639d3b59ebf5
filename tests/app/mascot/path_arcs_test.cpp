/*
 * Checks that arcToTangent extends a path by a straight run and a rounded corner. For a
 * right-angle turn down or up, the end point, the bounds and points sampled along the path must
 * fit a circle of radius 2. Where no arc can be formed, the path must end exactly at the corner.
 */
#include "app/mascot/path_arcs.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <cmath>

namespace quillaro::app {

namespace {

struct CornerCase {
    const char* name;
    QPointF toward;
    QPointF center;  // of the arc of radius 2 at the corner (10, 0)
    QRectF bounds;
};

// From (0, 0) along +x to the corner (10, 0), turning down or up the screen.
class ArcToTangent : public ::testing::TestWithParam<CornerCase> {};

TEST_P(ArcToTangent, RoundsTheCornerWithAnArcTangentToBothLines) {
    const CornerCase& c = GetParam();
    QPainterPath path(QPointF(0, 0));
    arcToTangent(path, QPointF(10, 0), c.toward, 2);

    const QPointF end = path.currentPosition();
    EXPECT_NEAR(end.x(), 10, 1e-9);
    // In a right-angle turn the arc ends one radius past the corner: y is 2 going down, -2 going
    // up.
    EXPECT_NEAR(std::abs(end.y()), 2, 1e-9);
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), c.bounds.left(), 1e-6);
    EXPECT_NEAR(bounds.top(), c.bounds.top(), 1e-6);
    EXPECT_NEAR(bounds.right(), c.bounds.right(), 1e-6);
    EXPECT_NEAR(bounds.bottom(), c.bounds.bottom(), 1e-6);
    // Every point past the straight part lies on the circle.
    for (int i = 0; i <= 100; ++i) {
        const QPointF p = path.pointAtPercent(i / 100.0);
        // The arc starts at x = 10 - 2 = 8; the margin keeps rounding on the straight run out of
        // the check.
        if (p.x() > 8 + 1e-6) {
            // Looser than the checks above, because QPainterPath stores arcs as Bézier curves that
            // only approximate a circle.
            EXPECT_NEAR(QLineF(c.center, p).length(), 2, 2e-3) << c.name << " at " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, ArcToTangent,
                         ::testing::Values(CornerCase{"down", {10, 10}, {8, 2}, {0, 0, 10, 2}},
                                           CornerCase{"up", {10, -10}, {8, -2}, {0, -2, 10, 2}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ArcToTangentEdges, StraightLinesAndNoRadiusGiveALineToTheCorner) {
    for (const auto& [toward, radius] : {std::pair{QPointF(20, 0), 2.0}, std::pair{QPointF(10, 10), 0.0}}) {
        QPainterPath path(QPointF(0, 0));
        arcToTangent(path, QPointF(10, 0), toward, radius);
        EXPECT_EQ(path.currentPosition(), QPointF(10, 0));
        // One move and one line, with no curve elements.
        EXPECT_EQ(path.elementCount(), 2);
    }
    QPainterPath empty;
    arcToTangent(empty, QPointF(3, 4), QPointF(5, 5), 1);
    EXPECT_EQ(empty.currentPosition(), QPointF(3, 4));
}

}  // namespace

}  // namespace quillaro::app
