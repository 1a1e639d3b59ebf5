#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/base/file_io.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::fileMode;
using testing::writeTextFile;

TEST(FileIOTest, AtomicWriteReplacesWithExactModeAndLeavesNoTemporary) {
    TempDir dir;
    auto file = dir / "state.json";
    mode_t old = ::umask(022);
    ASSERT_TRUE(writeFileAtomically(file, "one", 0600).ok());
    ASSERT_TRUE(writeFileAtomically(file, "two", 0600).ok());
    ::umask(old);
    EXPECT_EQ(*readFile(file), "two");
    EXPECT_EQ(fileMode(file), 0600);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

// A kill during an atomic write leaves its new file; the sweep at the next
// start removes exactly those of the files named, and no new file that a
// writer still holds (another process at it that moment), nor anything else.
TEST(FileIOTest, StaleTemporariesOfTheNamedFilesAloneAreRemoved) {
    TempDir dir;
    auto file = dir / "state.json";
    writeTextFile(file, "in place");
    const std::string left = "state.json.tmp-0123456789abcdef";
    writeTextFile(dir / left, "left by a kill");
    const char* kept[] = {"state.json.tmp-0123456789ABCDEF", "state.json.tmp-0123456789abcde",
                          "state.json.tmp-0123456789abcdefa", "other.json.tmp-0123456789abcdef", "state.json.tmp"};
    for (const char* name : kept) writeTextFile(dir / name, "not ours");
    std::filesystem::create_symlink(file, dir / "state.json.tmp-1111111111111111");
    std::filesystem::create_directory(dir / "state.json.tmp-2222222222222222");
    auto writing = AtomicFileWriter::create(file, 0600);
    ASSERT_TRUE(writing.ok());
    ASSERT_TRUE(writing->append("written meanwhile").ok());

    EXPECT_EQ(removeStaleTemporariesOf(file), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / left));
    for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "state.json.tmp-1111111111111111"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "state.json.tmp-2222222222222222"));
    EXPECT_EQ(*readFile(file), "in place");
    ASSERT_TRUE(writing->commit().ok()) << "the sweep took a new file being written";
    EXPECT_EQ(*readFile(file), "written meanwhile");
    EXPECT_EQ(removeStaleTemporaries(dir.path(), [](std::string_view) { return true; }), 1u) << "other.json's";
}

TEST(FileIOTest, FailuresAreReportedAndLoseNothing) {
    TempDir dir;
    auto file = dir / "keep.json";
    ASSERT_TRUE(writeFileAtomically(file, "kept", 0600).ok());
    auto missing = readFile(dir / "absent");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_FALSE(writeFileAtomically(dir / "no-folder" / "x", "data", 0600).ok());
    EXPECT_EQ(*readFile(file), "kept");
}

TEST(FileIOTest, MakeDirectoriesCreatesPrivateParents) {
    TempDir dir;
    auto deep = dir / "a" / "b" / "c";
    mode_t old = ::umask(022);
    ASSERT_TRUE(makeDirectories(deep, 0700).ok());
    ::umask(old);
    EXPECT_EQ(fileMode(dir / "a"), 0700);
    EXPECT_EQ(fileMode(deep), 0700);
    ASSERT_EQ(::chmod(deep.c_str(), 0750), 0);
    ASSERT_TRUE(makeDirectories(deep, 0700).ok());
    EXPECT_EQ(fileMode(deep), 0750);  // an existing folder keeps its permissions
}

TEST(FileIOTest, SmallFileReadsOnlyARegularFileWithinTheLimit) {
    TempDir dir;
    writeTextFile(dir / "small", "12345");
    EXPECT_EQ(*readSmallFile(dir / "small", 5), "12345");
    EXPECT_EQ(readSmallFile(dir / "small", 4).error().code, EFBIG);
    EXPECT_EQ(readSmallFile(dir / "missing", 5).error().code, ENOENT);
    EXPECT_EQ(readSmallFile(dir.path(), 5).error().code, EINVAL);
    // A pipe nobody writes to is refused at once rather than waited on.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readSmallFile(dir / "pipe", 5).error().code, EINVAL);
    // Sizes the file does not tell: a large file read whole, and one that says it is empty.
    const std::string large(300'000, 'q');
    writeTextFile(dir / "large", large);
    EXPECT_EQ(*readSmallFile(dir / "large", large.size()), large);
    EXPECT_EQ(readSmallFile(dir / "large", large.size() - 1).error().code, EFBIG);
    auto status = readSmallFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.ok());
    EXPECT_NE(status->find("\nPid:"), std::string::npos);
    EXPECT_EQ(readSmallFile("/proc/self/status", 10).error().code, EFBIG);
}

// Our own files and the agents' are read whole: anything at the path that is
// not a regular file is refused at once, not waited on or read for ever.
TEST(FileIOTest, WholeFileReadRefusesWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const std::filesystem::path& path : {dir / "pipe", std::filesystem::path("/dev/null"),
                                              std::filesystem::path("/dev/zero"), dir.path()}) {
        auto read = readFile(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.error().code, EINVAL) << path;
        EXPECT_NE(read.error().message.find("not a regular file"), std::string::npos) << read.error().message;
    }
    // The kernel's own files are regular files of no stated size, read whole;
    // a setting's text comes only to a read from its start.
    EXPECT_FALSE(readFile("/proc/self/stat")->empty());
    for (const char* setting : {"/proc/sys/net/core/somaxconn", "/proc/sys/kernel/pid_max"}) {
        std::ifstream stream(setting);
        const std::string whole((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        ASSERT_GT(whole.size(), 2u) << setting;
        EXPECT_EQ(*readFile(setting), whole) << setting;
        EXPECT_EQ(readFileBytes(setting)->view(), whole) << setting;
    }
}

// The large-file read gives the same bytes as the string read, about the
// page and huge-page bounds of its room, for a file of no stated size (whose
// room grows as it is read) and for what is not a regular file.
TEST(FileIOTest, FileBytesHoldTheWholeFileAtAnySize) {
    TempDir dir;
    const size_t huge = size_t(2) << 20;
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), huge - 1, huge, 5 * huge + 3}) {
        std::string text(size, 'x');
        for (size_t i = 0; i < size; i += 997) text[i] = char('a' + i % 26);
        writeTextFile(dir / "file", text);
        auto read = readFileBytes(dir / "file");
        ASSERT_TRUE(read.ok()) << size;
        EXPECT_EQ(read->size(), size);
        EXPECT_TRUE(read->view() == text) << size;
    }
    auto status = readFileBytes("/proc/self/status");
    ASSERT_TRUE(status.ok());
    EXPECT_NE(status->view().find("\nPid:"), std::string_view::npos);
    EXPECT_EQ(readFileBytes("/dev/zero").error().code, EINVAL);
}

}  // namespace
}  // namespace quillaro
