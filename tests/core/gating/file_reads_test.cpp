#include <gtest/gtest.h>

#include <cerrno>

#include "core/gating/file_reads.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

// A judgement sees each file as its first look found it: present, missing
// or too large, whatever happens to it meanwhile.
TEST(FileReadsTest, EachFileIsReadOnce) {
    testing::TempDir dir;
    FileReads reads;
    testing::writeTextFile(dir / ".tool-versions", "python 3.12\n");
    testing::writeTextFile(dir / "large", std::string(FileReads::kMaxBytes + 1, 'x'));
    ASSERT_TRUE(reads.text(dir / ".tool-versions"));
    EXPECT_EQ(reads.text(dir / "rust-toolchain").error().code, ENOENT);
    EXPECT_EQ(reads.text(dir / "large").error().code, EFBIG);

    testing::writeTextFile(dir / ".tool-versions", "python path:/opt/py\n");
    testing::writeTextFile(dir / "rust-toolchain", "stable\n");
    EXPECT_EQ(*reads.text(dir / ".tool-versions"), "python 3.12\n");
    EXPECT_EQ(reads.text(dir / "rust-toolchain").error().code, ENOENT);
    EXPECT_EQ(FileReads().text(dir / "rust-toolchain").value(), "stable\n");
}

}  // namespace
}  // namespace quillaro
