/*
 * Runs a table of pointer positions, card sizes and screen lists through the popup placement and
 * compares each resulting frame with one worked out by hand.
 */
#include "app/windows/popup_placement.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

// Bottom-left space: y grows upwards.
struct PlacementCase {
    const char* name;
    QPointF pointer;
    // The size asked for; the result is smaller where the screen less its margins can't hold it,
    // as 540 becomes 500 - 2 * 12 = 476.
    QSizeF size;
    // Order matters: of two screens equally near the pointer, the first is used. May be empty, and
    // then nothing is flipped, clamped or shrunk.
    std::vector<QRectF> screens;
    // The origin is the bottom-left corner, so a card below the pointer starts at pointer y - gap
    // - height: 600 - 8 - 540 = 52.
    QRectF expected;
};

TEST(PopupPlacement, PlacesTheCardBesideThePointerInsideItsScreen) {
    const QRectF main(0, 0, 1440, 875);
    const PlacementCase cases[] = {
        {"right of and below the pointer", {500, 600}, {440, 540}, {main}, {508, 52, 440, 540}},
        {"no screens: origin at the pointer", {5000, -70}, {440, 540}, {}, {5000, -70, 440, 540}},
        {"near the right edge flips left", {1340, 600}, {440, 540}, {main}, {892, 52, 440, 540}},
        {"near the bottom flips up", {500, 100}, {440, 540}, {main}, {508, 108, 440, 540}},
        {"in a corner both flip, then clamp", {1435, 5}, {440, 540}, {main}, {987, 13, 440, 540}},
        {"a low screen cuts the height", {500, 400}, {440, 540}, {QRectF(0, 0, 1440, 500)}, {508, 12, 440, 476}},
        {"a tiny screen keeps a quarter as margin", {20, 15}, {440, 540}, {QRectF(0, 0, 40, 30)},
         {7.5, 7.5, 25, 15}},
        // Maximum edges are outside; the screen is still the nearest, at distance 0.
        {"on the right edge: that screen", {1440, 600}, {440, 540}, {main}, {988, 52, 440, 540}},
        {"on the right edge, next to another: the other", {1440, 600}, {440, 540},
         {main, QRectF(1440, 0, 1000, 875)}, {1452, 52, 440, 540}},
        {"on a top edge: the nearest screen", {500, 875}, {440, 540}, {main}, {508, 323, 440, 540}},
        {"between screens: the nearer one", {1500, 700}, {200, 200},
         {QRectF(0, 0, 1440, 875), QRectF(1600, 0, 1000, 600)}, {1228, 492, 200, 200}},
        {"a tie keeps the earlier screen", {1500, 700}, {200, 200},
         {QRectF(0, 0, 1400, 875), QRectF(1600, 0, 1000, 875)}, {1188, 492, 200, 200}},
    };
    // 12 is the margin kept to the screen's edges, 8 the gap between pointer and card.
    for (const PlacementCase& c : cases)
        EXPECT_EQ(PopupPlacement::frame(c.pointer, c.size, c.screens, 12, 8), c.expected) << c.name;
}

}  // namespace
}  // namespace quillaro::app
