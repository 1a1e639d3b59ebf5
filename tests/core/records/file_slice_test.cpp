#include "core/records/file_slice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// A reader following one file as it grows, 8 bytes at most per read and
// lines of at most 4 bytes: what each read gives, after each addition.
TEST(FileSliceTest, NewLinesFollowAGrowingFileAndPassOverLongLines) {
    TempDir dir;
    const auto path = dir / "log";
    struct Step {
        const char* added;
        Lines lines;
        LineCursor next;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a line waits for its line feed",
         {{"ab\ncd", {"ab"}, {3, false}}, {"e\n", {"cde"}, {7, false}}, {"", {}, {7, false}}}},
        {"blank lines are dropped, a read stops at its limit",
         {{"a\n\nbb\ncc\ndd\n", {"a", "bb"}, {6, false}}, {"", {"cc", "dd"}, {12, false}}}},
        {"a long line is passed over, across reads",
         {{"abcdefghij", {}, {8, true}}, {"klm\nop\n", {}, {14, false}}, {"", {"op"}, {17, false}}}},
        {"a long line is passed over once it is too long, ended or not",
         {{"a\nbcdef", {"a"}, {7, true}}, {"\nxy\n", {"xy"}, {11, false}}}},
        {"a line just within the limit is kept", {{"abcd\n", {"abcd"}, {5, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::trunc).close();
        LineCursor cursor;
        for (const Step& step : c.steps) {
            std::ofstream(path, std::ios::app | std::ios::binary) << step.added;
            auto read = readNewLines(path, [&](int64_t) { return cursor; }, 8, 4);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->lines, step.lines) << step.added;
            EXPECT_EQ(read->next, step.next) << step.added;
            cursor = read->next;
        }
    }
    // A cursor past the end (the file was cut) starts at the end's line start.
    auto read = readNewLines(path, [](int64_t) { return LineCursor{100, true}; }, 8, 4);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->next, (LineCursor{5, false}));
    EXPECT_FALSE(readNewLines(dir / "missing", [](int64_t) { return LineCursor{}; }, 8, 4));
}

TEST(FileSliceTest, TailLinesLeaveOutACutFirstLineAndLongLines) {
    TempDir dir;
    const auto path = dir / "t";
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"ab\ncd\nef", {"ab", "cd", "ef"}},         // whole, a last line without its line feed kept
        {"xxxxab\ncd\nef", {"cd", "ef"}},           // read from inside the first line
        {"abcdefg\nabcdefgh\n", {}},                // every line cut or too long
        {"\n\n\nab\n\nc", {"ab", "c"}},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << c.text;
        auto read = readTailLines(path, 10, 6);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->lines, c.lines) << c.text;
    }
}

}  // namespace
}  // namespace quillaro
