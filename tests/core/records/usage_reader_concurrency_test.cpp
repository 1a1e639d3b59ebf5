#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/records/usage_reader.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

// Snapshots from several threads while the chat file grows: every line is
// counted exactly once.
TEST(UsageReaderConcurrencyTest, SnapshotsFromManyThreads) {
    testing::TempDir home;
    auto folder = home.path() / ".claude/projects/p";
    std::filesystem::create_directories(folder);
    ManualClock clock;
    UsageReader reader(home.path(), std::nullopt, clock);

    const std::string line = R"({"type":"assistant","timestamp":"2025-01-31T09:15:00Z","message":{"usage":{"output_tokens":1}}})" "\n";
    std::vector<std::thread> readers;
    std::atomic<bool> done{false};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!done) reader.snapshot();
        });
    {
        std::ofstream out(folder / "c.jsonl", std::ios::binary);
        for (int i = 0; i < 200; ++i) out << line << std::flush;
    }
    done = true;
    for (auto& thread : readers) thread.join();
    clock.set(1738314900.0);  // the lines' own time
    EXPECT_EQ(reader.snapshot().at(AgentKind::claude).tokens5h, 200);
}

}  // namespace
}  // namespace quillaro
