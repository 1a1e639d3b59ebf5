#include "app/platform/edge_struts.h"

#include <gtest/gtest.h>

namespace quillaro::app {
namespace {

// Two screens side by side on one root window: 1366 × 768, then 1920 × 1080.
const QSize kRoot(3286, 1080);
const QRect kLaptop(0, 0, 1366, 768), kMonitor(1366, 0, 1920, 1080);

EdgeStrut bottomBar(int depth, int fromX, int toX) {
    EdgeStrut s;
    s.bottom = depth;
    s.bottomStartX = fromX;
    s.bottomEndX = toX;
    return s;
}

TEST(EdgeStruts, EachScreenLosesOnlyTheStrutsThatReachIntoIt) {
    EdgeStrut leftDock;
    leftDock.left = 48;
    leftDock.leftStartY = 0;
    leftDock.leftEndY = 767;
    struct Case {
        const char* name;
        QRect screen;
        std::vector<EdgeStrut> struts;
        QRect clear;
    } cases[] = {
        {"none", kLaptop, {}, kLaptop},
        // i3bar on the monitor: the root's foot is the monitor's, 1080 down.
        {"a bar on the monitor", kMonitor, {bottomBar(20, 1366, 3285)}, QRect(1366, 0, 1920, 1060)},
        {"leaves the laptop alone", kLaptop, {bottomBar(20, 1366, 3285)}, kLaptop},
        // On the laptop, whose foot is 312 above the root's: the strut counts from the root's foot.
        {"a bar on the laptop", kLaptop, {bottomBar(312 + 20, 0, 1365)}, QRect(0, 0, 1366, 748)},
        {"a dock at the left and a bar", kLaptop, {leftDock, bottomBar(312 + 20, 0, 1365)}, QRect(48, 0, 1318, 748)},
        {"the older whole-edge form", kMonitor, {EdgeStrut::wholeEdges(0, 0, 24, 0, kRoot)}, QRect(1366, 24, 1920, 1056)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(areaClearOf(c.screen, c.struts, kRoot), c.clear);
    }
}

}  // namespace
}  // namespace quillaro::app
