#include "core/connections/connection_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "connection_test_home.h"

namespace quillaro {
namespace {

using testing::readTextFile;
using testing::writeTextFile;
namespace fs = std::filesystem;

class ConnectionFilesTest : public testing::ConnectionTestHome {
protected:
    ConnectionFiles files() { return ConnectionFiles(paths, standIn, clock); }
    // Writes over whatever is at `path` now.
    Status writeOver(const std::string& text, const fs::path& path) {
        // The third argument is what `read` found just before. Its result is used unchecked, so
        // `read` must succeed for a missing file too; several tests write to paths where nothing
        // exists yet.
        return files().write(text, path, *files().read(path));
    }
    // Initialised after the base class is constructed, so `home()` is already usable here.
    fs::path file = home() / ".claude/settings.json";
};

mode_t modeOf(const fs::path& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits: 0100600 becomes 0600. If `stat` fails, the zeroed struct
    // gives 0, which matches no mode expected below. Links are followed, so the result is the
    // target's mode.
    return st.st_mode & 07777;
}

TEST_F(ConnectionFilesTest, ReadDocumentRefusesWhatIsUnsafeToRewrite) {
    const std::string prefix = "Quillaro can't safely read " + file.string() + " (";
    const std::string suffix = "), so it left the file alone.";
    // `bytes` without a value means that no file is written at all, unlike an empty string. An
    // empty `error` means that the read succeeds.
    struct Row { const char* name; std::optional<std::string> bytes; std::string error; };
    const Row rows[] = {
        {"missing", std::nullopt, ""},
        {"empty", "", ""},
        {"blank", " \t\r\n\n ", ""},
        {"not UTF-8", "{\"a\":\"\xff\"}", "it isn't valid JSON \u2014 File is not UTF-8"},
        {"not JSON", "{\"a\":", "it isn't valid JSON \u2014 "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(file);
        if (row.bytes) writeTextFile(file, *row.bytes);
        auto document = files().readDocument(file);
        if (row.error.empty()) {
            ASSERT_TRUE(document.ok()) << document.error().message;
            // Success without a document: missing, empty and blank files all count as nothing
            // there yet, which differs from a file that can't be parsed.
            EXPECT_FALSE(*document);
        } else {
            ASSERT_FALSE(document.ok());
            // Only the start and end are compared, because the parser's own description of the
            // mistake stands between them.
            EXPECT_TRUE(document.error().message.starts_with(prefix + row.error)) << document.error().message;
            EXPECT_TRUE(document.error().message.ends_with(suffix)) << document.error().message;
        }
    }
    // Something that cannot be read as a file.
    fs::remove_all(file);
    fs::create_directories(file);
    auto folder = files().readDocument(file);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().message, prefix + "it can't be opened" + suffix);
}

TEST_F(ConnectionFilesTest, WriteGoesThroughLinksAndKeepsPermissions) {
    fs::path target = root / "dotfiles/claude.json";
    writeTextFile(target, "{}");
    ::chmod(target.c_str(), 0600);
    fs::create_directories(file.parent_path());
    fs::create_symlink(target, file);

    ASSERT_TRUE(writeOver("{\"a\": 1}\n", file).ok());
    // Replacing the link by a regular file would also leave the right text at `file`, but would
    // cut it off from the target the user keeps elsewhere.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readTextFile(target), "{\"a\": 1}\n");
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(**files().readDocument(file), *JSONValue::parse("{\"a\":1}"));

    // A relative dangling link is written at the file it names.
    fs::path cursor = home() / ".cursor/hooks.json";
    fs::create_directories(cursor.parent_path());
    // The path is resolved from the link's own folder: ".cursor/../dotfiles/cursor.json" is
    // "dotfiles/cursor.json" under the home folder, not the `root / "dotfiles"` used above.
    fs::create_symlink("../dotfiles/cursor.json", cursor);
    ASSERT_TRUE(writeOver("{}\n", cursor).ok());
    EXPECT_TRUE(fs::is_symlink(cursor));
    EXPECT_EQ(readTextFile(home() / "dotfiles/cursor.json"), "{}\n");

    // A missing folder is made first.
    fs::path deep = home() / ".gemini/config/hooks.json";
    ASSERT_TRUE(writeOver("{}\n", deep).ok());
    EXPECT_EQ(readTextFile(deep), "{}\n");

    // A failure names the file as given and changes nothing.
    writeTextFile(home() / "blocker", "");
    // "blocker" is a regular file, so no folder can be made at its path and the write must fail.
    auto failed = writeOver("{}\n", home() / "blocker/x.json");
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.starts_with("Quillaro couldn't write " + (home() / "blocker/x.json").string() + ": "));
    EXPECT_TRUE(failed.error().message.ends_with(". Nothing was changed."));
}

TEST_F(ConnectionFilesTest, BackupsNeverReplaceEachOtherAndKeepTheNewestTwenty) {
    ConfigChange change;
    change.agent = AgentKind::claude;
    // Nothing is written at this path: the backup's bytes come from `change.before`, and the path
    // supplies the "settings.json" in its name.
    change.path = file;
    change.fileExisted = true;
    fs::path folder = paths.backupsDirectory() / "claude";

    change.before = "first";
    // The clock does not move between the two backups, so both want the same name; the second gets
    // ".002" after its timestamp.
    auto first = files().backUp(change);
    change.before = "second";
    auto second = files().backUp(change);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(**first, folder / "2026-03-04T05-06-07Z-settings.json");
    EXPECT_EQ(**second, folder / "2026-03-04T05-06-07Z.002-settings.json");
    EXPECT_EQ(readTextFile(**first), "first");
    EXPECT_EQ(readTextFile(**second), "second");
    EXPECT_EQ(modeOf(**first), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);

    // No old file, no backup.
    change.fileExisted = false;
    EXPECT_FALSE(*files().backUp(change));
    change.fileExisted = true;

    // With twenty there, a new one pushes out the oldest; what the user keeps
    // beside them (a file, a folder with its own files) is never touched.
    writeTextFile(folder / ".0-stray", "x");
    writeTextFile(folder / "0-notes/mine.txt", "mine");
    writeTextFile(folder / "2026-notes.txt", "mine too");
    // 2 + 18 makes twenty backups. With the three entries of the user the folder holds 23, as the
    // iterator does not descend and counts "0-notes" once.
    for (int i = 0; i < 18; ++i) {
        clock.advance(1);
        ASSERT_TRUE(files().backUp(change).ok());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 23);
    EXPECT_TRUE(fs::exists(**first));
    clock.advance(1);
    auto newest = files().backUp(change);
    // Still 23: one backup came and the oldest went. Pruning by name order alone would have taken
    // ".0-stray" first, and counting all entries would have removed too many.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 23);
    EXPECT_FALSE(fs::exists(**first));
    EXPECT_TRUE(fs::exists(**second));
    EXPECT_TRUE(fs::exists(**newest));
    EXPECT_EQ(readTextFile(folder / ".0-stray"), "x");
    EXPECT_EQ(readTextFile(folder / "0-notes/mine.txt"), "mine");
    EXPECT_EQ(readTextFile(folder / "2026-notes.txt"), "mine too");
}

// New files and folders for the user's side follow the user's umask; the
// system's private ones stay private whatever it says.
TEST_F(ConnectionFilesTest, NewFilesFollowTheUmaskAndPrivateOnesStayPrivate) {
    // The umask belongs to the whole process, so it is put back before the modes are compared.
    // With 027, a file asked for as 0666 becomes 0640 and a folder asked for as 0777 becomes 0750.
    const mode_t previous = ::umask(027);
    ASSERT_TRUE(writeOver("{}\n", home() / ".newagent/deep/hooks.json").ok());
    ASSERT_TRUE(files().installHelperIfNeeded().ok());
    ConfigChange change;
    change.path = file;
    change.fileExisted = true;
    change.before = "old";
    auto backup = files().backUp(change);
    ::umask(previous);
    EXPECT_EQ(modeOf(home() / ".newagent/deep/hooks.json"), 0640u);
    EXPECT_EQ(modeOf(home() / ".newagent"), 0750u);
    EXPECT_EQ(modeOf(home() / ".newagent/deep"), 0750u);
    EXPECT_EQ(modeOf(paths.helperPath()), 0700u);
    // Two conditions: the call succeeded, and it did make a backup. Without an old file it
    // succeeds with no path.
    ASSERT_TRUE(backup.ok() && *backup);
    EXPECT_EQ(modeOf(**backup), 0600u);
    EXPECT_EQ(modeOf(paths.backupsDirectory()), 0700u);
    EXPECT_EQ(modeOf(paths.appSupport()), 0700u);
}

TEST_F(ConnectionFilesTest, HelperCopyIsInstalledOnlyWhenItDiffers) {
    ASSERT_TRUE(files().installHelperIfNeeded().ok());
    fs::path installed = paths.helperPath();
    EXPECT_EQ(readTextFile(installed), readTextFile(standIn));
    EXPECT_EQ(modeOf(installed), 0700u);
    EXPECT_EQ(modeOf(paths.appSupport()), 0700u);

    // The inode number tells whether the file was replaced by a new one, which equal contents
    // could not show.
    struct stat before{};
    ::stat(installed.c_str(), &before);
    ASSERT_TRUE(files().installHelperIfNeeded().ok());
    struct stat same{};
    ::stat(installed.c_str(), &same);
    EXPECT_EQ(same.st_ino, before.st_ino);  // identical: not copied again

    writeTextFile(standIn, "#!/bin/sh\necho updated\n");
    ASSERT_TRUE(files().installHelperIfNeeded().ok());
    EXPECT_EQ(readTextFile(installed), "#!/bin/sh\necho updated\n");

    // Under umask 0 the copy is still private, and a copy that others could
    // change is replaced although it is the same.
    const mode_t previous = ::umask(0);
    // Removed so that the next call has to create the copy while the umask masks nothing.
    fs::remove(installed);
    ASSERT_TRUE(files().installHelperIfNeeded().ok());
    EXPECT_EQ(modeOf(installed), 0700u);
    ::chmod(installed.c_str(), 0777);
    ASSERT_TRUE(files().installHelperIfNeeded().ok());
    ::umask(previous);
    EXPECT_EQ(modeOf(installed), 0700u);

    // Without a bundled helper an executable copy is enough; without one it fails.
    ConnectionFiles bare(paths, std::nullopt, clock);
    EXPECT_TRUE(bare.installHelperIfNeeded().ok());
    ::chmod(installed.c_str(), 0644);
    auto missing = bare.installHelperIfNeeded();
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "The Quillaro helper isn't available.");
}

}  // namespace
}  // namespace quillaro
