/*
 * Checks that files found stuck are remembered across restarts for as long as they stay the same
 * file. A test plays a restart by letting one StuckFiles write the record and building another
 * over the same path, so that nothing but the JSON file passes between them. The cases run from an
 * unchanged file, through a file that was rewritten, replaced or removed, to a record that cannot
 * be parsed.
 */
#include "core/service/stuck_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeTextFile;

class StuckFilesTest : public ::testing::Test {
protected:
    StuckFilesTest() { writeTextFile(transcript, "{\"type\":\"user\"}\n"); }

    // Dereferences the result without a check, so it may be called only while the transcript
    // exists; after a removal the tests call Identity::at themselves.
    StuckFiles::Identity now() const { return *StuckFiles::Identity::at(transcript.string()); }

    // Has to stay ahead of the two paths, which are built from it in declaration order.
    TempDir folder{"qv-stuck-files"};
    const fs::path record = folder.path() / "stuck-reads.json";
    const fs::path transcript = folder.path() / "transcript.jsonl";
};

TEST_F(StuckFilesTest, AFileStaysStuckAcrossARestartWhileItIsTheSameFile) {
    StuckFiles(record).remember(now());
    struct stat written {};
    ASSERT_EQ(::stat(record.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0600u);

    StuckFiles next(record);
    EXPECT_TRUE(next.remembers(transcript.string()));
    EXPECT_TRUE(next.isStuck(transcript.string(), now()));
    EXPECT_FALSE(next.isStuck((folder.path() / "other.jsonl").string(), now()));
}

// A file written to, replaced or removed since it stuck is read again, and
// forgotten for good.
TEST_F(StuckFilesTest, AChangedReplacedOrRemovedFileIsNoLongerStuck) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
    } changes[] = {
        {"written to", [](const fs::path& file) { writeTextFile(file, "{\"type\":\"user\"}\n{\"type\":\"assistant\"}\n"); }},
        {"replaced by a file alike",
         [](const fs::path& file) {
             // The new file is written while the old one still exists, so the two cannot share an
             // inode; the rename then puts it in the old one's place.
             const fs::path other = file.string() + ".new";
             writeTextFile(other, "{\"type\":\"user\"}\n");
             fs::rename(other, file);
         }},
        {"removed", [](const fs::path& file) { fs::remove(file); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        writeTextFile(transcript, "{\"type\":\"user\"}\n");
        const StuckFiles::Identity stuck = now();
        StuckFiles(record).remember(stuck);
        change.change(transcript);
        StuckFiles next(record);
        const auto seen = StuckFiles::Identity::at(transcript.string());
        // A file made again with the same size may keep the time; its inode tells it apart.
        if (seen) {
            EXPECT_NE(*seen, stuck);
        }
        EXPECT_FALSE(next.isStuck(transcript.string(), seen));
        // A further StuckFiles knows just what is on disk, so this shows that isStuck above also
        // took the entry out of the record, not merely out of memory.
        EXPECT_FALSE(StuckFiles(record).remembers(transcript.string()));
    }
}

TEST_F(StuckFilesTest, ARecordThatCannotBeReadRemembersNothing) {
    for (const char* text : {"not json", "{\"files\":[]}", R"([{"path":"/x","device":"one"}])"}) {
        SCOPED_TRACE(text);
        writeTextFile(record, text);
        StuckFiles files(record);
        EXPECT_FALSE(files.remembers("/x"));
        // The bad text must not block later use: remembering a file replaces it with a record that
        // loads.
        files.remember(now());
        EXPECT_TRUE(StuckFiles(record).remembers(transcript.string()));
    }
}

}  // namespace
}  // namespace quillaro
