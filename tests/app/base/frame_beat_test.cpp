#include "app/base/frame_beat.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <vector>

namespace quillaro::app {
namespace {

TEST(FrameBeat, ListenersOfOneRateAreToldOnTheSameTickWhenEverTheyBegan) {
    FrameBeat& beat = FrameBeat::every(23);
    QElapsedTimer clock;
    clock.start();
    QObject first, second;
    std::vector<qint64> firstTold, secondTold;
    beat.listen(first, [&] { firstTold.push_back(clock.nsecsElapsed()); });
    // The second begins well between two ticks: on a timer of its own it would
    // come that much later on each.
    QTest::qWait(9);
    beat.listen(second, [&] { secondTold.push_back(clock.nsecsElapsed()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondTold.size() >= 4; }, 5000));
    ASSERT_GE(firstTold.size(), secondTold.size());
    const size_t offset = firstTold.size() - secondTold.size();
    for (size_t k = 0; k < secondTold.size(); ++k)
        EXPECT_LT(secondTold[k] - firstTold[k + offset], 2'000'000) << "tick " << k;
    beat.stop(first);
    beat.stop(second);
}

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
    const int told = stopperTold;
    QTest::qWait(40);
    EXPECT_EQ(stopperTold, told);
}

}  // namespace
}  // namespace quillaro::app
