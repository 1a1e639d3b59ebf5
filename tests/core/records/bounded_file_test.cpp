#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/records/bounded_file.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;
using Lines = std::vector<std::string>;

TEST(BoundedFileTest, HeadAndTailOfALargeFile) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string content;
        Lines lines;
        int64_t skipped;
    };
    // Limits: head 8, tail 8, whole files up to 16 bytes.
    const Case cases[] = {
        {"fits whole, blank lines dropped, CR kept", "ab\n\n\ncd\r\nef", {"ab", "cd\r", "ef"}, 0},
        {"exactly the limit", "0123456\n89abcdef", {"0123456", "89abcdef"}, 0},
        // The head "aaa\nbbb\n" ends on a line feed and keeps both lines; the tail
        // "ccc\ndddd" drops its first line although it starts at a line start.
        {"head ends on a line feed", "aaa\nbbb\nX\nccc\ndddd", {"aaa", "bbb", "dddd"}, 2},
        // The head "aaa\nbbbb" is cut inside a line, which is dropped.
        {"head cut inside a line", "aaa\nbbbbXXXXX\nccc\nddd", {"aaa", "ddd"}, 5},
        {"a head without a line feed keeps nothing", "aaaaaaaaaaaa\nccc\nddd", {"ddd"}, 4},
    };
    for (const auto& c : cases) {
        auto path = dir / "t.jsonl";
        writeTextFile(path, c.content);
        auto read = BoundedFile::lines(path, 8, 8, 16);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->lines, c.lines) << c.name;
        EXPECT_EQ(read->skippedBytes, c.skipped) << c.name;
    }
}

TEST(BoundedFileTest, UnreadablePathsGiveNoResult) {
    TempDir dir;
    EXPECT_FALSE(BoundedFile::lines(dir / "missing.jsonl"));
    EXPECT_FALSE(BoundedFile::lines(dir.path()));
    auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(BoundedFile::lines(fifo));  // and does not block
    writeTextFile(dir / "empty", "");
    auto empty = BoundedFile::lines(dir / "empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->lines.empty());
}

}  // namespace
}  // namespace quillaro
