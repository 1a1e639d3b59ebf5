#include "core/hook/decision_broker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "support/eventually.h"

namespace quillaro {
namespace {

using Result = DecisionBroker::Result;
using testing::eventually;

// Waits on its own thread; the result arrives through the future.
std::future<Result> waitAsync(DecisionBroker& broker, const UUID& id, double timeout,
                              std::function<bool()> isClientGone = [] { return false; }) {
    return std::async(std::launch::async, [&broker, id, timeout, isClientGone] {
        return broker.wait(id, timeout, isClientGone);
    });
}

void untilWaiting(const DecisionBroker& broker, const UUID& id) {
    ASSERT_TRUE(eventually([&] { return broker.isWaiting(id); }));
}

TEST(DecisionBrokerTest, FirstAnswerWins) {
    DecisionBroker broker;
    UUID id = UUID::random();
    auto result = waitAsync(broker, id, 30);
    untilWaiting(broker, id);
    EXPECT_TRUE(broker.resolve(id, Decision::deny("no")));
    EXPECT_FALSE(broker.resolve(id, Decision::allow()));
    EXPECT_EQ(result.get(), Result::decided(Decision::deny("no")));
    EXPECT_FALSE(broker.isWaiting(id));
    EXPECT_FALSE(broker.resolve(id, Decision::allow())) << "no answers kept for later";
}

// A request answered in the agent itself ends without a decision, and from
// then on no answer of the user's reaches it; an answer given first wins the
// same way.
TEST(DecisionBrokerTest, AWithdrawnWaitTakesNoAnswerAndAnAnsweredOneIsNotWithdrawn) {
    DecisionBroker broker;
    UUID withdrawn = UUID::random(), answered = UUID::random();
    auto first = waitAsync(broker, withdrawn, 30);
    auto second = waitAsync(broker, answered, 30);
    untilWaiting(broker, withdrawn);
    untilWaiting(broker, answered);
    EXPECT_TRUE(broker.withdraw(withdrawn));
    EXPECT_FALSE(broker.resolve(withdrawn, Decision::allow()));
    EXPECT_FALSE(broker.withdraw(withdrawn));
    EXPECT_EQ(first.get(), Result::withdrawn());
    EXPECT_TRUE(broker.resolve(answered, Decision::allow()));
    EXPECT_FALSE(broker.withdraw(answered));
    EXPECT_EQ(second.get(), Result::decided(Decision::allow()));
    EXPECT_FALSE(broker.withdraw(UUID::random())) << "nobody waits";
}

TEST(DecisionBrokerTest, AnswerForNobodyIsRefused) {
    DecisionBroker broker;
    UUID id = UUID::random();
    EXPECT_FALSE(broker.resolve(id, Decision::allow()));
    EXPECT_FALSE(broker.isWaiting(id));
}

// An id opened before its request is shown keeps an answer (or a
// withdrawal) given before the wait begins, on the answering thread alone:
// the answerer never waits for the held thread.
TEST(DecisionBrokerTest, AnExpectedIdKeepsAnAnswerGivenBeforeTheWait) {
    DecisionBroker broker;
    const UUID answered = UUID::random(), withdrawn = UUID::random();
    broker.expect(answered);
    broker.expect(withdrawn);
    EXPECT_TRUE(broker.isWaiting(answered));
    EXPECT_TRUE(broker.resolve(answered, Decision::allow()));
    EXPECT_FALSE(broker.resolve(answered, Decision::deny())) << "the first answer wins";
    EXPECT_TRUE(broker.withdraw(withdrawn));
    EXPECT_EQ(broker.wait(answered, 30, nullptr), Result::decided(Decision::allow()));
    EXPECT_EQ(broker.wait(withdrawn, 30, nullptr), Result::withdrawn());
    EXPECT_FALSE(broker.isWaiting(answered)) << "the wait closes the id";

    const UUID late = UUID::random();
    broker.expect(late);
    broker.stop();
    EXPECT_FALSE(broker.resolve(late, Decision::allow()));
    EXPECT_EQ(broker.wait(late, 30, nullptr), Result::stopped());
}

TEST(DecisionBrokerTest, DeadlineGivesTimedOut) {
    DecisionBroker broker;
    UUID id = UUID::random();
    EXPECT_EQ(broker.wait(id, 0.3, [] { return false; }), Result::timedOut());
    EXPECT_FALSE(broker.isWaiting(id));

    // No time at all: no wait and no question about the client.
    bool asked = false;
    for (double timeout : {0.0, -1.0}) {
        EXPECT_EQ(broker.wait(UUID::random(), timeout, [&] { return asked = true; }), Result::timedOut());
    }
    EXPECT_FALSE(asked);
}

TEST(DecisionBrokerTest, AClientThatHangsUpDuringTheWaitIsNoticed) {
    DecisionBroker broker;
    std::atomic<int> checks{0};
    std::atomic<bool> gone{false};
    auto result = waitAsync(broker, UUID::random(), 30, [&] {
        ++checks;
        return gone.load();
    });
    // Asked again while waiting, not only at the start; the time-out is far off.
    ASSERT_TRUE(eventually([&] { return checks >= 2; }));
    gone = true;
    EXPECT_EQ(result.get(), Result::clientGone());
}

// The client hung up a moment before the answer, between two of the wait's
// checks: the answer is refused, never taken as delivered, and the wait
// ends as the client's going.
TEST(DecisionBrokerTest, AnAnswerThatFindsTheClientGoneIsRefused) {
    DecisionBroker broker;
    UUID id = UUID::random();
    std::atomic<int> checks{0};
    std::atomic<bool> gone{false};
    auto result = waitAsync(broker, id, 30, [&] {
        ++checks;
        return gone.load();
    });
    ASSERT_TRUE(eventually([&] { return checks >= 1; }));
    gone = true;
    EXPECT_FALSE(broker.resolve(id, Decision::allow()));
    EXPECT_EQ(result.get(), Result::clientGone());
}

// An answer asks after the helper's connection holding none of the wait's
// locks: while the answering thread (the interface's) asks, the wait goes
// on looking at its client, and the answer then arrives.
TEST(DecisionBrokerTest, AnAnswerAsksAfterTheClientWithoutHoldingUpTheWait) {
    DecisionBroker broker;
    const UUID id = UUID::random();
    const std::thread::id answering = std::this_thread::get_id();
    std::atomic<int> waitsChecks{0};
    std::atomic<bool> waitWentOn{false};
    auto result = waitAsync(broker, id, 30, [&] {
        if (std::this_thread::get_id() != answering) {
            ++waitsChecks;
            return false;
        }
        const int before = waitsChecks;
        waitWentOn = eventually([&] { return waitsChecks > before; }, 5);
        return false;
    });
    untilWaiting(broker, id);
    ASSERT_TRUE(eventually([&] { return waitsChecks > 0; }));
    EXPECT_TRUE(broker.resolve(id, Decision::allow()));
    EXPECT_TRUE(waitWentOn);
    EXPECT_EQ(result.get(), Result::decided(Decision::allow()));
}

// How soon the answer arrives is the hold-release benchmark's goal.
TEST(DecisionBrokerTest, AnAnswerBetweenChecksEndsTheWait) {
    DecisionBroker broker;
    UUID id = UUID::random();
    std::atomic<int> checks{0};
    auto result = waitAsync(broker, id, 30, [&] {
        ++checks;
        return false;
    });
    untilWaiting(broker, id);
    ASSERT_TRUE(eventually([&] { return checks > 0; }));
    ASSERT_TRUE(broker.resolve(id, Decision::reply("go on")));
    EXPECT_EQ(result.get(), Result::decided(Decision::reply("go on")));
}

TEST(DecisionBrokerTest, WaitsOnDifferentIdsAreIndependent) {
    DecisionBroker broker;
    UUID first = UUID::random(), second = UUID::random();
    auto a = waitAsync(broker, first, 30);
    auto b = waitAsync(broker, second, 30);
    untilWaiting(broker, first);
    untilWaiting(broker, second);
    ASSERT_TRUE(broker.resolve(first, Decision::allow()));
    EXPECT_EQ(a.get(), Result::decided(Decision::allow()));
    EXPECT_TRUE(broker.isWaiting(second));
    ASSERT_TRUE(broker.resolve(second, Decision::letStop()));
    EXPECT_EQ(b.get(), Result::decided(Decision::letStop()));
}

TEST(DecisionBrokerTest, StopReleasesEveryWaiterAndRefusesLaterOnes) {
    DecisionBroker broker;
    std::vector<UUID> ids;
    std::vector<std::future<Result>> results;
    for (int i = 0; i < 8; ++i) {
        ids.push_back(UUID::random());
        results.push_back(waitAsync(broker, ids.back(), 3600));
    }
    for (const UUID& id : ids) untilWaiting(broker, id);
    broker.stop();
    for (auto& result : results) EXPECT_EQ(result.get(), Result::stopped());
    for (const UUID& id : ids) EXPECT_FALSE(broker.isWaiting(id));
    EXPECT_EQ(broker.wait(UUID::random(), 3600, [] { return false; }), Result::stopped());
    EXPECT_FALSE(broker.resolve(ids.front(), Decision::allow()));
}

TEST(DecisionBrokerTest, RacingAnswersGiveEachWaiterExactlyOne) {
    DecisionBroker broker;
    constexpr int kWaiters = 40;
    std::vector<UUID> ids;
    std::vector<std::future<Result>> results;
    for (int i = 0; i < kWaiters; ++i) {
        ids.push_back(UUID::random());
        results.push_back(waitAsync(broker, ids.back(), 30));
    }
    for (const UUID& id : ids) untilWaiting(broker, id);
    std::atomic<int> accepted[2] = {0, 0};
    auto answerAll = [&](int side) {
        for (const UUID& id : ids)
            if (broker.resolve(id, side == 0 ? Decision::allow() : Decision::deny())) ++accepted[side];
    };
    std::thread allowThread(answerAll, 0), denyThread(answerAll, 1);
    allowThread.join();
    denyThread.join();
    EXPECT_EQ(accepted[0] + accepted[1], kWaiters);
    int allowed = 0;
    for (auto& result : results) {
        Result r = result.get();
        ASSERT_TRUE(r.is<Result::Decided>());
        allowed += r.as<Result::Decided>()->decision.is<Decision::Allow>();
    }
    EXPECT_EQ(allowed, accepted[0]);
}

}  // namespace
}  // namespace quillaro
