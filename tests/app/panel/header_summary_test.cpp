/*
 * Checks which items a header summary gives for two counts, and into which runs a text splits
 * while it changes to another. Both tests call a function with fixed values and compare what it
 * returns. The progress of a change is an argument from 0 to 1, so no clock or window is needed.
 */
#include "app/panel/header_summary.h"

#include <gtest/gtest.h>

#include "app/kit/rolling_text.h"
#include "app/look/palette.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

// A count of zero adds no item of its own; only when both are zero does the single quiet item
// stand in.
TEST(HeaderSummary, CountsOfChatsThatNeedTheUserAndThatWork) {
    const auto one = headerSummary(1, 2);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], (SummaryItem{Palette::amber(), "1 needs you", SummaryItem::Kind::needYou}));
    EXPECT_EQ(one[1], (SummaryItem{Palette::green(), "2 working", SummaryItem::Kind::working}));
    EXPECT_EQ(headerSummary(3, 0),
              (std::vector<SummaryItem>{{Palette::amber(), "3 need you", SummaryItem::Kind::needYou}}));
    const auto quiet = headerSummary(0, 0);
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(quiet[0].text, "All quiet");
    // QColor keeps alpha as an integer, so 0.8 may not come back exactly.
    EXPECT_NEAR(quiet[0].dot.alphaF(), 0.8, 0.01);
}

// A counter's change: the differing characters roll, the rest stays or slides.
TEST(RollingText, TheDigitsThatChangeRollAndTheRestSlides) {
    const QFontMetricsF metrics(QFont("DejaVu Sans", 10));
    const double half = 0.5;
    const auto runs = RollingText::runs("9 working", "10 working", half, metrics);
    ASSERT_EQ(runs.size(), 3u);  // "9" and "10" share no first character
    // The old text moves from 0 to -travel as it fades out, the new one from travel to 0 as it
    // fades in; at 0.5 each is half a travel off.
    EXPECT_EQ(runs[0], (RollingText::Run{"9", 0, -RollingText::travel * half, 1 - half}));
    EXPECT_EQ(runs[1], (RollingText::Run{"10", 0, RollingText::travel * (1 - half), half}));
    // The shared tail slides from the end of "9" to the end of "10", so halfway it starts at the
    // mean of both widths.
    const double middle = (metrics.horizontalAdvance("9") + metrics.horizontalAdvance("10")) / 2;
    EXPECT_EQ(runs[2].text, " working");
    EXPECT_NEAR(runs[2].x, middle, 1e-9);
    EXPECT_EQ(runs[2].opacity, 1);
    // "12" to "13": "1" stays, only "2" rolls to "3".
    const auto digit = RollingText::runs("12 need you", "13 need you", 0.25, metrics);
    ASSERT_EQ(digit.size(), 4u);
    EXPECT_EQ(digit[0].text, "1");
    EXPECT_EQ(digit[1].text, "2");
    EXPECT_EQ(digit[2].text, "3");
    EXPECT_EQ(digit[2].x, metrics.horizontalAdvance("1"));
    EXPECT_EQ(digit[3].text, " need you");
    // Under reduce motion the changed characters only cross-fade in place.
    for (const auto& run : RollingText::runs("2 working", "3 working", 0.4, metrics, false)) EXPECT_EQ(run.rise, 0);
    // At rest, and for an unchanged text, one run.
    EXPECT_EQ(RollingText::runs("2 working", "3 working", 1, metrics),
              (std::vector<RollingText::Run>{{"3 working", 0, 0, 1}}));
    EXPECT_EQ(RollingText::runs("All quiet", "All quiet", 0, metrics).size(), 1u);
}

}  // namespace
}  // namespace quillaro::app
