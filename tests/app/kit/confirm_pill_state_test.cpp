/*
 * Checks a two-tap confirmation on a manual scheduler: the first tap arms it, a second within
 * three seconds confirms, and otherwise it disarms by itself.
 */
#include "app/kit/confirm_pill_state.h"

#include <gtest/gtest.h>

namespace quillaro::app {
namespace {

class ConfirmPillStateTest : public ::testing::Test {
protected:
    // Declared in order of dependence, so the pill is destroyed before the scheduler it was given.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    ConfirmPillState pill{scheduler};
};

TEST_F(ConfirmPillStateTest, ASecondTapWithinThreeSecondsConfirmsOnce) {
    EXPECT_FALSE(pill.tap());
    EXPECT_TRUE(pill.armed());
    scheduler.advance(2.9);
    EXPECT_TRUE(pill.tap());
    EXPECT_FALSE(pill.armed());
    // Confirming also cancels the waiting disarm, which could otherwise cut a later arming short.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(5);
    EXPECT_FALSE(pill.armed());
}

TEST_F(ConfirmPillStateTest, DisarmsByItselfAfterThreeSeconds) {
    int changes = 0;
    pill.onChange = [&](ConfirmPillState::Change) { ++changes; };
    pill.tap();
    scheduler.advance(3.0);
    EXPECT_FALSE(pill.armed());
    // One change for arming and one for the disarm.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(pill.tap());  // arms again instead of confirming
    EXPECT_TRUE(pill.armed());
}

TEST_F(ConfirmPillStateTest, ThreeQuickTapsConfirmOnceAndArmAgain) {
    int confirmed = 0;
    // tap() returns false, true, false, which adds up to 1. The third tap starts a new three
    // seconds.
    for (int i = 0; i < 3; ++i) confirmed += pill.tap();
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(pill.armed());
    scheduler.advance(2.9);
    EXPECT_TRUE(pill.armed());
    scheduler.advance(0.1);
    EXPECT_FALSE(pill.armed());
}

TEST(ConfirmPillStateLifetime, APillGoneBeforeItsDisarmLeavesNothingToRun) {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    {
        // The inner scope ends the pill's life while its disarm is still pending.
        ConfirmPillState pill{scheduler};
        pill.tap();
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace quillaro::app
