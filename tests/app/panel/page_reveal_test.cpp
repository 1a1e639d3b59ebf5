/*
 * Checks how a page opens out of its dashboard card and closes back into it, on a hand-driven
 * clock. sync sets the starting route without animation; routeChanged then animates, switches at
 * once or leaves the mask as it is, depending on the pages and flags. Opening waits for the
 * scheduler's next turn, while closing moves immediately and unmounts the page later, so the tests
 * must advance the scheduler between steps. The last test covers the pure functions that turn
 * progress into geometry, opacity and colour.
 */
#include "app/panel/page_reveal.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

using Page = Route::Page;

class PageRevealTest : public ::testing::Test {
protected:
    PageRevealTest() {
        reveal.onChange = [this] { ++changes; };
    }

    // Stands in for the dashboard's layout. Only the agents card depends on the body size;
    // sessions, chats and home share the default card, which is why a chat closes into the
    // sessions card.
    static QRectF originOf(const Route& route, QSizeF size) {
        switch (route.page) {
            case Page::agents: return {12, 4, size.width() - 24, 100};
            case Page::settings: return {250, 114, 178, 100};
            default: return {12, 114, 228, 100};
        }
    }
    void go(Route route, bool expanded = false, bool instant = false, bool reduceMotion = false) {
        reveal.routeChanged({route, expanded, instant, reduceMotion});
    }

    ManualClock clock{100};
    ManualScheduler scheduler{clock};
    // Declared after the scheduler and clock it is built from, which must exist first and outlive
    // it.
    PageReveal reveal{scheduler, clock, originOf};
    int changes = 0;
    const Route chat = Route::session(UUID::random());
};

TEST_F(PageRevealTest, HomeToAgentsGrowsFromTheAgentsCardOnTheNextTurn) {
    reveal.sync({Route::home()});
    EXPECT_FALSE(reveal.pageOpen());
    // The body width of 440 gives the expected agents card its width: 440 − 24 = 416.
    reveal.setBodySize({440, 490});
    go(Route::agents());
    EXPECT_TRUE(reveal.pageOpen());
    EXPECT_EQ(reveal.reveal(), 0);
    EXPECT_EQ(reveal.revealFrom(), QRectF(12, 4, 416, 100));
    EXPECT_EQ(reveal.shown(), Route::agents());
    // The spring starts on the next turn of the queue.
    EXPECT_FALSE(reveal.moving());
    // Advancing by zero runs the queued turn without spending any animation time.
    scheduler.advance(0);
    EXPECT_TRUE(reveal.moving());
    scheduler.advance(0.15);
    EXPECT_GT(reveal.reveal(), 0.1);
    EXPECT_LT(reveal.reveal(), 0.95);
    scheduler.advance(3);
    EXPECT_NEAR(reveal.reveal(), 1, 1e-3);
    EXPECT_FALSE(reveal.moving());
}

TEST_F(PageRevealTest, SessionsToChatSlidesWithTheMaskOpen) {
    reveal.sync({Route::sessions()});
    EXPECT_TRUE(reveal.pageOpen());
    EXPECT_EQ(reveal.reveal(), 1);
    go(chat);
    EXPECT_TRUE(reveal.pageOpen());
    EXPECT_EQ(reveal.reveal(), 1);
    EXPECT_FALSE(reveal.moving());
    EXPECT_EQ(reveal.shown(), chat);
    // Between two pages nothing may be queued: a leftover step could start a spring or unmount the
    // open page.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PageRevealTest, ChatToHomeClosesIntoTheSessionsCardAndUnmountsAfterSixTenths) {
    reveal.sync({chat});
    EXPECT_EQ(reveal.revealFrom(), QRectF(12, 114, 228, 100));
    go(Route::home());
    EXPECT_TRUE(reveal.moving());
    // The container keeps showing the page it closes.
    EXPECT_EQ(reveal.shown(), chat);
    // The mask is almost closed well before the unmount; 0.59 s and 0.61 s bracket the 0.6 s after
    // which the page goes.
    scheduler.advance(0.59);
    EXPECT_TRUE(reveal.pageOpen());
    EXPECT_LT(reveal.reveal(), 0.05);
    scheduler.advance(0.02);
    EXPECT_FALSE(reveal.pageOpen());
    EXPECT_EQ(reveal.shown(), chat);
}

TEST_F(PageRevealTest, APageChosenAgainBeforeTheUnmountGrowsBackAndStays) {
    reveal.sync({Route::sessions()});
    go(Route::home());
    scheduler.advance(0.3);
    go(Route::sessions());
    // This reaches 1.3 s after the close began, past its 0.6 s unmount, which the reopening at 0.3
    // s must have cancelled.
    scheduler.advance(1);
    EXPECT_TRUE(reveal.pageOpen());
    scheduler.advance(3);
    EXPECT_NEAR(reveal.reveal(), 1, 1e-3);
}

TEST_F(PageRevealTest, ARouteChangeWithinTheInstantWindowShowsThePageAtOnce) {
    reveal.sync({Route::home()});
    go(Route::settings(), false, true);
    EXPECT_TRUE(reveal.pageOpen());
    EXPECT_EQ(reveal.reveal(), 1);
    EXPECT_FALSE(reveal.moving());
    EXPECT_EQ(reveal.revealFrom(), QRectF(250, 114, 178, 100));
    go(Route::home(), false, true);
    EXPECT_FALSE(reveal.pageOpen());
    // An instant close drops the page in the same call instead of queuing the delayed unmount.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PageRevealTest, TheExpandedPanelNeverMountsAPage) {
    reveal.sync({Route::sessions(), true});
    EXPECT_FALSE(reveal.pageOpen());
    go(chat, true);
    go(Route::sessions(), true);
    scheduler.advance(1);
    EXPECT_FALSE(reveal.pageOpen());
    EXPECT_EQ(reveal.reveal(), 0);
    // The shown route still follows every change while expanded; only mounting and progress are
    // held back.
    EXPECT_EQ(reveal.shown(), Route::sessions());
    // Collapsed again, the next page grows from its card.
    go(Route::agents());
    EXPECT_TRUE(reveal.pageOpen());
    EXPECT_EQ(reveal.reveal(), 0);
    EXPECT_EQ(reveal.revealFrom().y(), 4);
}

TEST_F(PageRevealTest, ReduceMotionUsesAShortEaseOut) {
    reveal.sync({Route::home()});
    go(Route::agents(), false, false, true);
    scheduler.advance(0);
    // Just past the ease-out's 0.15 s. Unlike the spring it ends exactly on its target, so the
    // values are compared for equality. The close below needs no zero advance because it starts at
    // once.
    scheduler.advance(0.151);
    EXPECT_EQ(reveal.reveal(), 1);
    go(Route::home(), false, false, true);
    scheduler.advance(0.151);
    EXPECT_EQ(reveal.reveal(), 0);
}

TEST(TileReveal, LayersFollowTheProgress) {
    const QRectF card(12, 114, 228, 100), area(0, 0, 440, 490);
    EXPECT_EQ(TileReveal::rect(0, card, area), card);
    EXPECT_EQ(TileReveal::rect(1, card, area), area);
    EXPECT_EQ(TileReveal::cornerRadius(0), 22);
    EXPECT_EQ(TileReveal::cornerRadius(1), 0);
    EXPECT_EQ(TileReveal::cornerRadius(1.05), 0);  // a spring's overshoot
    EXPECT_EQ(TileReveal::containerOpacity(0.3), 0);
    // The container fades in linearly between 0.3 and 0.8: (0.55 − 0.3) / 0.5 = 0.5.
    EXPECT_NEAR(TileReveal::containerOpacity(0.55), 0.5, 1e-9);
    EXPECT_EQ(TileReveal::containerOpacity(0.8), 1);
    // The dashboard's opacity falls as 1 − 1.4 × progress, reaching 0 at about 0.71, before the
    // page fills the area. With the flag false it stays opaque even at full progress.
    EXPECT_EQ(TileReveal::dashboardOpacity(true, 1 / 1.4), 0);
    EXPECT_EQ(TileReveal::dashboardOpacity(false, 1), 1);
    EXPECT_NEAR(TileReveal::dashboardScale(true, 1), 0.96, 1e-9);
    // rgb() leaves out alpha and rounds to 8 bits per channel, so only the visible colour is
    // compared.
    EXPECT_EQ(TileReveal::containerBackground(0).rgb(), cardColor().rgb());
    EXPECT_EQ(TileReveal::containerBackground(0.9).rgb(), QColor::fromRgbF(0.073f, 0.082f, 0.078f).rgb());
}

}  // namespace
}  // namespace quillaro::app
