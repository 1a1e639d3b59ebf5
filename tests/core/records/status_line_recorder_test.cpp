/*
 * Checks the record of rate limits that StatusLineRecorder keeps in a small JSON file. The record
 * call stores the payload's rate_limits member together with the time, and read turns each stored
 * window into a percentage and the seconds left until its reset. The time is passed in on both
 * sides, so the tests can set the age of a record exactly. A payload or file without usable limits
 * gives no result and raises no error.
 */
#include "core/records/status_line_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/caught_log_lines.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::readTextFile;
using testing::writeTextFile;
using Window = StatusLineRecorder::Window;

// This is 2025-06-15T15:06:40Z, from which the text times below are worked out.
constexpr Date kNow = 1'750'000'000;

// Keeps the permission bits and drops the file type. A failed stat is reported as a test failure,
// but the test goes on.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(StatusLineRecorderTest, RecordsRateLimitsPrivatelyAndReadsThemBack) {
    TempDir dir;
    // Neither folder exists yet, so record has to create them.
    auto file = dir / "state/deeper/claude-limits.json";
    auto payload = JSONValue::parse(R"({"model":{"id":"x"},"rate_limits":{
        "five_hour":{"used_percentage":42.5,"resets_at":1750003600},
        "seven_day":{"utilization":7,"resets_at":"2025-06-16T00:00:00Z"},
        "extra":{"kept":true}}})");
    ASSERT_TRUE(payload.ok());
    StatusLineRecorder::record(*payload, file, kNow);

    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    auto stored = JSONValue::parse(readTextFile(file));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->get("at")->doubleValue(), kNow);
    EXPECT_EQ(*stored->get("rate_limits"), *payload->get("rate_limits"));  // copied unchanged, unknown members too
    EXPECT_EQ(readTextFile(file).find('\n'), std::string::npos);           // compact

    auto limits = StatusLineRecorder::read(file, kNow + 100);
    ASSERT_TRUE(limits);
    // The file holds the moment of the reset, and the seconds left are counted from the time of
    // reading: 1750003600 - 1750000100 = 3500.
    EXPECT_EQ(limits->fiveHour, (Window{42.5, 3500}));
    // 2025-06-16T00:00:00Z is 1750032000.
    EXPECT_EQ(limits->sevenDay, (Window{7, 1750032000 - (kNow + 100)}));
}

// The status line goes on when its record cannot be saved; the log says
// which file and why.
TEST(StatusLineRecorderTest, ARecordThatCannotBeSavedIsLogged) {
    TempDir dir;
    const auto file = dir / "claude-limits.json";
    // Makes a folder at the record's own path, with something inside it, so no file can take its
    // place.
    std::filesystem::create_directories(file / "in-the-way");
    testing::CaughtLogLines log;
    StatusLineRecorder::record(*JSONValue::parse(R"({"rate_limits":{"five_hour":{"used_percentage":1}}})"), file, kNow);
    EXPECT_NE(log.lineWith({"Quillaro: could not save the rate limits in claude-limits.json", "Is a directory"}), "")
        << ::testing::PrintToString(log.lines());
}

// A missing, empty, mistyped or null rate_limits must not replace limits saved earlier.
TEST(StatusLineRecorderTest, PayloadWithoutLimitsLeavesTheFileAlone) {
    TempDir dir;
    auto file = dir / "claude-limits.json";
    writeTextFile(file, "earlier");
    for (const char* text : {R"({})", R"({"rate_limits":{}})", R"({"rate_limits":[1]})", R"({"rate_limits":null})"}) {
        StatusLineRecorder::record(*JSONValue::parse(text), file, kNow);
        EXPECT_EQ(readTextFile(file), "earlier") << text;
    }
}

TEST(StatusLineRecorderTest, ReadingJudgesEachWindow) {
    struct Case {
        const char* name;
        const char* fiveHour;  // the "five_hour" member, or null for none
        double age;            // seconds between recording and reading
        std::optional<Window> expected;
    };
    // A window with a future reset counts however old the record is, here a day. Without a usable
    // reset the record may be at most 3600 seconds old, so 3601 gives nothing. The text with a
    // fraction of a second shows this too: read as a time it would leave 600 seconds, but it
    // counts as no reset, and at an age of 4000 the window is dropped. The number 1e999 is too
    // large for a double.
    const Case cases[] = {
        {"seconds", R"({"used_percentage":10,"resets_at":1750000600})", 0, Window{10, 600}},
        {"milliseconds", R"({"used_percentage":10,"resets_at":1750000600000})", 0, Window{10, 600}},
        {"offset text", R"({"used_percentage":10,"resets_at":"2025-06-15T17:16:40+02:00"})", 0, Window{10, 600}},
        {"reset in the past", R"({"used_percentage":10,"resets_at":1749999999})", 0, std::nullopt},
        {"future reset, old record", R"({"used_percentage":10,"resets_at":1750000600})", 86400, Window{10, 600}},
        {"no reset, fresh", R"({"used_percentage":10})", 3600, Window{10, std::nullopt}},
        {"no reset, stale", R"({"used_percentage":10})", 3601, std::nullopt},
        {"fractional text is no reset", R"({"used_percentage":10,"resets_at":"2025-06-15T15:16:40.5Z"})", 4000, std::nullopt},
        {"text reset of another type", R"({"used_percentage":10,"resets_at":true})", 10, Window{10, std::nullopt}},
        {"utilization", R"({"utilization":55,"resets_at":1750000600})", 0, Window{55, 600}},
        {"percentage wins", R"({"used_percentage":1,"utilization":55})", 0, Window{1, std::nullopt}},
        {"no percentage", R"({"used_percentage":"10","resets_at":1750000600})", 0, std::nullopt},
        {"infinite percentage", R"({"used_percentage":1e999,"resets_at":1750000600})", 0, std::nullopt},
        {"not an object", R"(12)", 0, std::nullopt},
    };
    TempDir dir;
    auto file = dir / "claude-limits.json";
    for (const auto& c : cases) {
        // A second window keeps the result present so that each case shows its own window.
        writeTextFile(file, std::string(R"({"at":)") + std::to_string(kNow - c.age) + R"(,"rate_limits":{"five_hour":)" +
                                c.fiveHour + R"(,"seven_day":{"used_percentage":1,"resets_at":1760000000}}})");
        // The reset at 1760000000 lies after kNow, so the second window stays valid in each case.
        auto limits = StatusLineRecorder::read(file, kNow);
        ASSERT_TRUE(limits) << c.name;
        EXPECT_EQ(limits->fiveHour, c.expected) << c.name;
    }
}

TEST(StatusLineRecorderTest, FilesThatGiveNoWindowGiveNothing) {
    TempDir dir;
    auto file = dir / "claude-limits.json";
    EXPECT_FALSE(StatusLineRecorder::read(file, kNow)) << "missing file";
    // The time of recording must be a finite number, so a missing one, one given as text and 9e764
    // are all refused. In the last text the one window was reset long ago, which leaves nothing to
    // return.
    for (const char* text : {
             "not json", "[1]", R"({"rate_limits":{"five_hour":{"used_percentage":1}}})",
             R"({"at":"1750000000","rate_limits":{"five_hour":{"used_percentage":1}}})",
             R"({"at":9e764,"rate_limits":{"five_hour":{"used_percentage":1}}})",
             R"({"at":1750000000,"rate_limits":[]})",
             R"({"at":1750000000,"rate_limits":{"five_hour":{"used_percentage":1,"resets_at":1}}})",
         }) {
        writeTextFile(file, text);
        EXPECT_FALSE(StatusLineRecorder::read(file, kNow)) << text;
    }
}

}  // namespace
}  // namespace quillaro
