#include "core/base/file_pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "core/base/scoped_fd.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;

// The file's bytes, as a reader that uses `step` bytes at a time while it
// holds at least that many sees them; and the most it held at once.
std::pair<std::string, size_t> readThrough(int fd, size_t step) {
    FilePieces in(fd);
    std::string seen;
    size_t most = 0;
    for (;;) {
        if (in.held().size() < step && in.more()) {
            most = std::max(most, in.held().size());
            continue;
        }
        if (in.held().empty()) return {seen, most};
        const size_t used = std::min(step, in.held().size());
        seen += in.held().substr(0, used);
        in.use(used);
    }
}

TEST(FilePiecesTest, ReadsAWholeFileThroughABoundedRoom) {
    TempDir dir;
    std::string text;
    for (int i = 0; text.size() < 3 * FilePieces::kPiece + 12345; ++i) text += std::to_string(i) + ",";
    writeTextFile(dir / "f", text);
    ScopedFd fd(::open((dir / "f").c_str(), O_RDONLY));
    struct Case {
        const char* name;
        size_t step;
        size_t mostHeld;
    };
    // Used a little at a time, it holds one piece and a step; a stretch longer
    // than a piece grows the room to hold it, never to the whole file.
    const Case cases[] = {{"small steps", 1000, FilePieces::kPiece + 1000},
                          {"a stretch of a piece and a half", FilePieces::kPiece * 3 / 2, 2 * FilePieces::kPiece}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::lseek(fd.get(), 0, SEEK_SET), 0);
        auto [seen, most] = readThrough(fd.get(), c.step);
        EXPECT_EQ(seen, text);
        EXPECT_LE(most, c.mostHeld);
    }
}

TEST(FilePiecesTest, EmptyFilesAndFailedReads) {
    TempDir dir;
    writeTextFile(dir / "empty", "");
    ScopedFd empty(::open((dir / "empty").c_str(), O_RDONLY));
    FilePieces none(empty.get());
    EXPECT_FALSE(none.more());
    EXPECT_TRUE(none.atEnd());
    EXPECT_FALSE(none.failed());

    ScopedFd folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
    FilePieces failing(folder.get());
    EXPECT_FALSE(failing.more());
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(failing.error(), EISDIR);
}

}  // namespace
}  // namespace quillaro
