#include "app/panel/header_summary.h"

#include <gtest/gtest.h>

#include "app/mascot/palette.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

TEST(HeaderSummary, CountsOfChatsThatNeedTheUserAndThatWork) {
    const auto one = headerSummary(1, 2);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], (SummaryItem{Palette::amber(), "1 needs you"}));
    EXPECT_EQ(one[1], (SummaryItem{Palette::green(), "2 working"}));
    EXPECT_EQ(headerSummary(3, 0), (std::vector<SummaryItem>{{Palette::amber(), "3 need you"}}));
    const auto quiet = headerSummary(0, 0);
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_EQ(quiet[0].text, "All quiet");
    EXPECT_NEAR(quiet[0].dot.alphaF(), 0.8, 0.01);
}

}  // namespace
}  // namespace quillaro::app
