/*
 * Checks that a FrameBeat lets one listener end others while a tick is being delivered, whether by
 * stopping them or by destroying the object they were registered with.
 */
#include "app/base/frame_beat.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace quillaro::app {
namespace {

TEST(FrameBeat, AListenerStoppedOrGoneMidTickIsNotToldAgain) {
    FrameBeat& beat = FrameBeat::every(11);
    auto gone = std::make_unique<QObject>();
    QObject stopper, stopped;
    int stopperTold = 0, stoppedTold = 0, goneTold = 0;
    // The first one told ends the others: neither is told on that tick or after.
    beat.listen(stopper, [&] {
        ++stopperTold;
        beat.stop(stopped);
        gone.reset();
    });
    beat.listen(stopped, [&] { ++stoppedTold; });
    beat.listen(*gone, [&] { ++goneTold; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopperTold >= 3; }, 5000));
    EXPECT_EQ(stoppedTold, 0);
    EXPECT_EQ(goneTold, 0);
    EXPECT_TRUE(beat.hears(stopper));
    EXPECT_FALSE(beat.hears(stopped));
    beat.stop(stopper);
    EXPECT_FALSE(beat.hears(stopper));
    // The count is read after the stop, so a tick delivered during the 40 ms wait would show as a
    // difference.
    const int told = stopperTold;
    QTest::qWait(40);
    EXPECT_EQ(stopperTold, told);
}

}  // namespace
}  // namespace quillaro::app
