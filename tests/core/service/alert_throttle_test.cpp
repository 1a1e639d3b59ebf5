#include <gtest/gtest.h>

#include "core/service/alert_throttle.h"

namespace quillaro {
namespace {

using Kind = Alert::Kind;

Alert alertOf(Kind kind, AgentKind agent = AgentKind::claude, std::string id = "s1") {
    return Alert{.kind = kind, .key = {agent, std::move(id)}, .title = "Done"};
}

// Steps of one throttle with a 2 s window, driven by a settable clock.
struct Step {
    double at;  // seconds after the start
    Alert alert;
    bool delivered;
};

void run(const std::vector<Step>& steps) {
    ManualClock clock;
    const Date start = clock.now();
    AlertThrottle throttle(2.0);
    for (size_t i = 0; i < steps.size(); ++i) {
        clock.set(start + steps[i].at);
        EXPECT_EQ(throttle.shouldDeliver(steps[i].alert, clock.now()), steps[i].delivered) << "step " << i;
    }
}

TEST(AlertThrottleTest, RepeatsOfOneChatWithinTheWindowAreDropped) {
    // The dropped alert does not restart the window.
    run({{0, alertOf(Kind::finished), true}, {1.5, alertOf(Kind::finished), false}, {2.5, alertOf(Kind::finished), true}});
    // Exactly one window later passes.
    run({{0, alertOf(Kind::error), true}, {2.0, alertOf(Kind::error), true}, {3.999, alertOf(Kind::error), false}});
    // One entry per chat, whatever the kind.
    run({{0, alertOf(Kind::finished), true}, {0.5, alertOf(Kind::error), false}});
}

TEST(AlertThrottleTest, AnswerableAlertsAlwaysPassAndLeaveNoTrace) {
    run({
        {0, alertOf(Kind::needsPermission), true},
        {0.1, alertOf(Kind::needsPermission), true},
        {0.2, alertOf(Kind::waitingReply), true},
        {0.3, alertOf(Kind::finished), true},  // not delayed by the ones before
        {0.4, alertOf(Kind::waitingReply), true},
        {0.5, alertOf(Kind::needsPermission), true},
    });
}

TEST(AlertThrottleTest, ChatsDoNotThrottleEachOther) {
    run({
        {0, alertOf(Kind::finished, AgentKind::claude, "a"), true},
        {0.1, alertOf(Kind::finished, AgentKind::claude, "b"), true},
        {0.2, alertOf(Kind::finished, AgentKind::codex, "a"), true},  // same id, other agent
        {0.3, alertOf(Kind::finished, AgentKind::claude, "a"), false},
    });
}

TEST(AlertThrottleTest, ClockSetBackDoesNotSilenceAChat) {
    run({{10, alertOf(Kind::finished), true}, {0, alertOf(Kind::finished), true}, {1, alertOf(Kind::finished), false}});
}

TEST(AlertThrottleTest, PrunesStaleChatsOnlyPastFiveHundred) {
    AlertThrottle throttle(2.0);
    const Date start = 1'700'000'000;
    auto finishedOf = [](int chat) { return alertOf(Kind::finished, AgentKind::cursor, "chat" + std::to_string(chat)); };
    // 501 chats within 60 s: all are kept, so each one's repeat is still dropped.
    for (int chat = 0; chat < 501; ++chat) ASSERT_TRUE(throttle.shouldDeliver(finishedOf(chat), start + chat * 0.01));
    EXPECT_FALSE(throttle.shouldDeliver(finishedOf(0), start + 1));
    // A window of 100 s would drop chat 0 at 70 s — unless pruning removed it.
    AlertThrottle wide(100.0);
    for (int chat = 0; chat < 501; ++chat) ASSERT_TRUE(wide.shouldDeliver(finishedOf(chat), start));
    EXPECT_FALSE(wide.shouldDeliver(finishedOf(0), start + 70));
    // The next insertion past 500 entries drops those 60 s old or older.
    EXPECT_TRUE(wide.shouldDeliver(finishedOf(501), start + 70));
    EXPECT_TRUE(wide.shouldDeliver(finishedOf(0), start + 70));
}

}  // namespace
}  // namespace quillaro
