#include <gtest/gtest.h>

#include <fstream>

#include "core/model/quillaro_paths.h"
#include "core/records/usage_reader.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;

constexpr Date kNow = 1'738'314'000.0;  // a bucket boundary: 2897190 × 600

std::string isoTime(Date time) {
    time_t seconds = static_cast<time_t>(time);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&seconds));
    return text;
}

// One assistant line of a Claude Code chat file.
std::string assistant(Date time, int tokens, const std::string& id = "") {
    std::string message = id.empty() ? "" : R"("id":")" + id + R"(",)";
    return R"({"type":"assistant","timestamp":")" + isoTime(time) + R"(","message":{)" + message +
           R"("usage":{"input_tokens":)" + std::to_string(tokens - 1) +
           R"(,"cache_creation_input_tokens":0,"cache_read_input_tokens":999,"output_tokens":1}}})" "\n";
}

void append(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

class UsageReaderTest : public ::testing::Test {
protected:
    std::filesystem::path chat(const std::string& project, const std::string& name) {
        auto folder = home.path() / ".claude/projects" / project;
        std::filesystem::create_directories(folder);
        return folder / name;
    }
    PlatformUsage claude() {
        auto usage = reader.snapshot();
        EXPECT_TRUE(usage.contains(AgentKind::claude));
        return usage.count(AgentKind::claude) ? usage.at(AgentKind::claude) : PlatformUsage();
    }

    TempDir home;
    ManualClock clock{kNow};
    UsageReader reader{home.path(), std::nullopt, clock};
};

TEST_F(UsageReaderTest, BucketsAndDeduplication) {
    const Date bucket = UsageReader::kBucketSeconds;
    auto a = chat("-home-me-app", "a.jsonl");
    writeTextFile(a, assistant(kNow + 10, 100, "m1") + assistant(kNow + 20, 100, "m1") +  // same id: once
                         assistant(kNow - 29 * bucket, 10) + assistant(kNow - 29 * bucket, 10) +  // no id: each time
                         assistant(kNow - 30 * bucket, 1000) +                                     // seven days only
                         R"({"type":"user","message":{"usage":{"output_tokens":5}}})" "\n" "not json\n");
    writeTextFile(chat("-home-me-other", "b.jsonl"), assistant(kNow, 7, "m1"));  // another file counts its own ids
    writeTextFile(chat("-home-me-other", "notes.txt"), assistant(kNow, 5000));

    PlatformUsage usage = claude();
    EXPECT_EQ(usage.tokens5h, 127);
    EXPECT_EQ(usage.tokens7d, 1127);
    EXPECT_EQ(usage.peak5h, 1020);  // the window around the older buckets
    EXPECT_FALSE(usage.isRealLimit());
    EXPECT_NEAR(*usage.fraction(), 127.0 / 1020.0, 1e-9);
}

// A count no message could carry is not added: sums of a hostile file's
// counts would overflow.
TEST_F(UsageReaderTest, CountsNoMessageCouldCarryAreLeftOut) {
    std::string huge = assistant(kNow, 10);
    huge.replace(huge.find("\"input_tokens\":9"), 16, "\"input_tokens\":9223372036854775806");
    std::string negative = assistant(kNow, 10);
    negative.replace(negative.find("\"input_tokens\":9"), 16, "\"input_tokens\":-5000000");
    writeTextFile(chat("p", "c.jsonl"), huge + huge + negative + assistant(kNow, 20));
    EXPECT_EQ(claude().tokens5h, 1 + 1 + 1 + 20);  // the output token of each line still counts
}

TEST_F(UsageReaderTest, PeakSlidesOverThirtyBuckets) {
    const Date bucket = UsageReader::kBucketSeconds;
    std::string lines;
    for (int number : {10, 20, 39, 40}) lines += assistant(number * bucket, 100);
    writeTextFile(chat("p", "c.jsonl"), lines);
    clock.set(100 * bucket);
    PlatformUsage usage = claude();
    EXPECT_EQ(usage.tokens5h, 0);
    EXPECT_EQ(usage.peak5h, 300);
}

TEST_F(UsageReaderTest, ReadsOnlyWhatWasAppendedAndWholeLines) {
    auto file = chat("p", "c.jsonl");
    writeTextFile(file, assistant(kNow, 10, "a"));
    EXPECT_EQ(claude().tokens5h, 10);
    EXPECT_EQ(claude().tokens5h, 10);  // nothing new, nothing counted twice

    // A line still being written is not lost: it counts once it is complete.
    std::string next = assistant(kNow, 20, "b");
    append(file, next.substr(0, next.size() / 2));
    EXPECT_EQ(claude().tokens5h, 10);
    append(file, next.substr(next.size() / 2));
    EXPECT_EQ(claude().tokens5h, 30);

    // A file that shrinks is read again from its start, its ids forgotten.
    writeTextFile(file, assistant(kNow, 4, "a"));
    EXPECT_EQ(claude().tokens5h, 4);
}

TEST_F(UsageReaderTest, FilesUnchangedForFourteenDaysDropOut) {
    // File times are the real ones, so the clock follows them here.
    const Date now = static_cast<Date>(std::time(nullptr));
    clock.set(now);
    auto old = chat("p", "old.jsonl");
    writeTextFile(old, assistant(now, 50));
    writeTextFile(chat("p", "new.jsonl"), assistant(now, 5));
    EXPECT_EQ(claude().tokens5h, 55);
    std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 15));
    EXPECT_EQ(claude().tokens5h, 5);
}

TEST_F(UsageReaderTest, LimitsFileGivesTheWindows) {
    auto limits = QuillaroPaths(home.path()).claudeLimitsFile();
    writeTextFile(limits, R"({"at":)" + std::to_string(kNow) + R"(,"rate_limits":{"seven_day":{"used_percentage":40}}})");
    auto usage = reader.snapshot();
    ASSERT_TRUE(usage.contains(AgentKind::claude));  // no chat files: limits alone still give an entry
    PlatformUsage expected(AgentKind::claude);
    expected.weekPercent = 40;
    EXPECT_EQ(usage.at(AgentKind::claude), expected);

    writeTextFile(limits, R"({"at":)" + std::to_string(kNow) + R"(,"rate_limits":{"five_hour":{"used_percentage":150,"resets_at":)" +
                              std::to_string(kNow + 900) + "}}}");
    writeTextFile(chat("p", "c.jsonl"), assistant(kNow, 10));
    PlatformUsage withLimit = claude();
    EXPECT_EQ(withLimit.tokens5h, 10);
    EXPECT_EQ(withLimit.limitPercent, 150);
    EXPECT_EQ(withLimit.resetsIn, 900);
    EXPECT_EQ(withLimit.windowMinutes, 300);
    EXPECT_EQ(withLimit.weekPercent, std::nullopt);
    EXPECT_EQ(withLimit.fraction(), 1.0);
}

// Codex writes its rate limits into its session files.
std::string codexLine(Date written, const std::string& limits) {
    return R"({"timestamp":")" + isoTime(written) + R"(","type":"event_msg","payload":{"type":"token_count","rate_limits":)" + limits + "}}\n";
}

TEST_F(UsageReaderTest, CodexRateLimitsFromTheNewestSession) {
    auto folder = home.path() / ".codex/sessions/2025/01/31";
    std::filesystem::create_directories(folder);
    auto session = folder / "rollout-b.jsonl";
    auto codex = [&] { return reader.snapshot().contains(AgentKind::codex) ? std::optional(reader.snapshot().at(AgentKind::codex)) : std::nullopt; };

    writeTextFile(session, codexLine(kNow - 700, R"({"primary":{"used_percent":12.5,"window_minutes":300,"resets_in_seconds":600},)"
                                                 R"("secondary":{"used_percent":3,"resets_at":)" + std::to_string(kNow + 5000) + "}}"));
    auto usage = codex();
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->limitPercent, 12.5);
    EXPECT_EQ(usage->windowMinutes, 300);
    EXPECT_EQ(usage->resetsIn, 0);
    EXPECT_EQ(usage->weekPercent, 3);
    EXPECT_EQ(usage->tokens5h, 0);

    // The last qualifying line decides, even when older lines would do.
    append(session, codexLine(kNow - 60, R"({"primary":{"used_percent":20,"resets_at":)" + std::to_string(kNow - 1) + "}}"));
    EXPECT_FALSE(codex());
    writeTextFile(session, codexLine(kNow - 60, R"({"primary":{"used_percent":1}})") +
                               codexLine(kNow - 18'001, R"({"primary":{"used_percent":2}})"));
    EXPECT_FALSE(codex());

    // A secondary window alone is the short window, and no week.
    writeTextFile(session, codexLine(kNow, R"({"secondary":{"used_percent":7,"window_minutes":10080}})"));
    usage = codex();
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->limitPercent, 7);
    EXPECT_EQ(usage->weekPercent, std::nullopt);

    // A newer session file wins; hidden folders are not searched.
    std::filesystem::create_directories(home.path() / ".codex/sessions/.hidden");
    writeTextFile(home.path() / ".codex/sessions/.hidden/x.jsonl", codexLine(kNow, R"({"primary":{"used_percent":99}})"));
    writeTextFile(folder / "rollout-c.jsonl", codexLine(kNow, R"({"primary":{"used_percent":55}})"));
    std::filesystem::last_write_time(session, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(codex()->limitPercent, 55);
}

}  // namespace
}  // namespace quillaro
