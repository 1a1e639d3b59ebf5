// The glow window's shape where no compositor draws translucency: the halo
// around the cursor's own shape, nothing in the margin beyond it.
#include <gtest/gtest.h>

#include <QPainter>

#include "app/windows/pointer_glow_look.h"

using namespace quillaro::app;

TEST(PointerGlowRegion, CoversTheHaloAroundTheCursorAndLeavesTheMarginClear) {
    QImage cursor(10, 20, QImage::Format_ARGB32_Premultiplied);
    cursor.fill(Qt::transparent);
    QPainter(&cursor).fillRect(QRect(0, 0, 4, 20), Qt::black);
    const QRegion region = PointerGlow::haloRegion(cursor);
    const int m = int(PointerGlow::margin);
    EXPECT_TRUE(region.contains(QPoint(m + 1, m + 10)));  // the cursor itself
    EXPECT_TRUE(region.contains(QPoint(m + 5, m + 10)));  // the halo just beside it
    EXPECT_FALSE(region.contains(QPoint(m + 9, m + 10)));  // the cursor's clear part
    EXPECT_FALSE(region.contains(QPoint(2, 2)));           // the window's margin
}
