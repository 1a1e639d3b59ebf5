#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/model/activity_log.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

ActivityRecord record(const std::string& text) {
    return {UUID::random(), 1'700'000'000, AgentKind::codex, "s", std::nullopt, TimelineKind::tool, text, std::nullopt};
}

// Hook threads append while a reader asks for recent records and delayed
// writes run; every record is kept and the file ends equal to memory.
TEST(ActivityLogConcurrencyTest, AppendsFromManyThreads) {
    testing::TempDir home;
    ActivityLog log(home / "activity.jsonl", 10000, 0.01);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                log.append(record(std::to_string(t) + "-" + std::to_string(i)));
                if (i % 100 == 0) (void)log.recent(50, SessionKey{AgentKind::codex, "s"});
            }
        });
    for (auto& t : threads) t.join();
    log.flush();
    EXPECT_EQ(log.recent(100000).size(), 2400u);
    EXPECT_EQ(ActivityLog(home / "activity.jsonl", 10000).recent(100000), log.recent(100000));
}

// Erasing all history races a write that took its snapshot earlier: the
// erased records never come back.
TEST(ActivityLogConcurrencyTest, AWriteThatStartedBeforeClearCannotUndoIt) {
    testing::TempDir home;
    auto file = home / "activity.jsonl";
    for (int round = 0; round < 60; ++round) {
        ActivityLog log(file, 100);
        for (int i = 0; i < 20; ++i) log.append(record(std::to_string(i)));
        std::thread writer([&] { log.flush(); });
        log.clear();
        writer.join();
        ASSERT_TRUE(ActivityLog(file, 100).recent(100).empty()) << "round " << round;
    }
}

}  // namespace
}  // namespace quillaro
