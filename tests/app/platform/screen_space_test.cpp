#include "app/platform/screen_space.h"

#include <gtest/gtest.h>

namespace quillaro::app {

TEST(ScreenSpace, FlipsAroundThePrimaryScreen) {
    ScreenSpace space(900);
    EXPECT_EQ(space.toQt(QPointF(100, 0)), QPointF(100, 900));
    EXPECT_EQ(space.fromQt(QPointF(100, 900)), QPointF(100, 0));
    // A second screen above the primary one has negative Qt y.
    EXPECT_EQ(space.toQt(QPointF(0, 1200)), QPointF(0, -300));

    // A 300×100 box whose bottom edge sits 8 above the bottom of the screen.
    QRectF box(20, 8, 300, 100);
    EXPECT_EQ(space.toQt(box), QRectF(20, 792, 300, 100));
    EXPECT_EQ(space.fromQt(space.toQt(box)), box);
}

}  // namespace quillaro::app
