/*
 * Checks the flow layout at two levels: the static functions that compute rows and sizes from
 * plain numbers, and the layout placing real widgets with the same 6 px spacing. Items fill a row
 * until the next one no longer fits.
 */
#include "app/kit/flow_layout.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <limits>

namespace quillaro::app {

namespace {

using Row = FlowLayout::Row;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// The rows are given as item indices, top edge, width and height.
struct ArrangeCase {
    const char* name;
    double width;
    std::vector<QSizeF> sizes;
    std::vector<Row> rows;
};

// Three 40s and two gaps need 132. At 131 the third item drops to y = 24 + 6 = 30. An over-wide
// item still gets a row, and the one after it starts at 26 + 24 + 6 = 56.
TEST(FlowLayoutTest, ArrangesGreedyRows) {
    const std::vector<ArrangeCase> cases = {
        {"three 40s fill 132 exactly", 132, {{40, 24}, {40, 24}, {40, 24}}, {{{0, 1, 2}, 0, 132, 24}}},
        {"131 sends the third down", 131, {{40, 24}, {40, 24}, {40, 24}},
         {{{0, 1}, 0, 86, 24}, {{2}, 30, 40, 24}}},
        {"no items, no rows", 100, {}, {}},
        {"an over-wide item keeps its width on a row of its own", 100, {{30, 20}, {250, 24}, {30, 20}},
         {{{0}, 0, 30, 20}, {{1}, 26, 250, 24}, {{2}, 56, 30, 20}}},
        {"a row is as tall as its tallest item", 200, {{40, 10}, {40, 30}}, {{{0, 1}, 0, 86, 30}}},
        {"without a width everything is one row", kInfinite, {{400, 24}, {400, 24}}, {{{0, 1}, 0, 806, 24}}},
    };
    for (const auto& c : cases) EXPECT_EQ(FlowLayout::arrange(c.width, c.sizes, 6), c.rows) << c.name;
}

TEST(FlowLayoutTest, SizeThatFitsReportsTheProposedWidthOrTheWidestRow) {
    const std::vector<QSizeF> chips = {{40, 24}, {40, 24}, {40, 24}};
    // The width is the one proposed, not the 86 px used, and the height is 24 + 6 + 24 = 54.
    EXPECT_EQ(FlowLayout::sizeThatFits(131.0, chips, 6), QSizeF(131, 54));
    EXPECT_EQ(FlowLayout::sizeThatFits(500.0, chips, 6), QSizeF(500, 24));
    EXPECT_EQ(FlowLayout::sizeThatFits(std::nullopt, chips, 6), QSizeF(132, 24));
    EXPECT_EQ(FlowLayout::sizeThatFits(std::nullopt, {}, 6), QSizeF(0, 0));
    EXPECT_EQ(FlowLayout::sizeThatFits(80.0, {}, 6), QSizeF(80, 0));
}

TEST(FlowLayoutTest, PlacesWidgetsTopAlignedAndSkipsHiddenOnes) {
    QWidget host;
    auto* layout = new FlowLayout(6, &host);
    std::vector<QWidget*> items;
    for (int height : {24, 10, 24, 24}) {
        auto* item = new QWidget;
        item->setFixedSize(40, height);
        layout->addWidget(item);
        items.push_back(item);
    }
    // The host is not shown, so none of the items is visible. The layout has to go by the explicit
    // hide.
    items[2]->hide();
    host.resize(131, layout->heightForWidth(131));
    // Called directly, as an unshown host gets no layout pass of its own.
    layout->setGeometry(QRect(0, 0, 131, host.height()));
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 40, 24));
    EXPECT_EQ(items[1]->geometry(), QRect(46, 0, 40, 10));
    // The fourth item is the third one laid out, so it wraps at 131 and would fit at 132.
    EXPECT_EQ(items[3]->geometry(), QRect(0, 30, 40, 24));
    EXPECT_EQ(layout->heightForWidth(131), 54);
    EXPECT_EQ(layout->heightForWidth(132), 24);
}

}  // namespace

}  // namespace quillaro::app
