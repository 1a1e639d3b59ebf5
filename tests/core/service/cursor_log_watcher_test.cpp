/*
 * Checks how a watcher finds the Cursor chats that wait for the user's approval by reading
 * renderer logs below a home directory. The fixture tests write log lines into a temporary home
 * and then call waitingChats(), which reads the logs and returns the waiting composer ids. One
 * watcher serves a whole test and carries its reading position and chats from poll to poll, so the
 * order of writes and polls matters.
 */
#include "core/service/cursor_log_watcher.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Set = std::set<std::string>;

std::string wakelock(const std::string& reason, const std::string& composer) {
    return "2026-01-01 10:00:00.000 [info] [ComposerWakelockManager] Acquired wakelock reason=" + reason +
           " composerId=" + composer + " id=3\n";
}

class CursorLogWatcherTest : public ::testing::Test {
protected:
    fs::path log(const std::string& session = "20260101T100000", const std::string& window = "window1") {
        fs::path path = home_ / ".config/Cursor/logs" / session / window / "renderer.log";
        fs::create_directories(path.parent_path());
        return path;
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next poll.
    static void append(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::app | std::ios::binary) << text;
    }

    // Must stay above watcher_: members are initialised in declaration order, and watcher_ takes
    // this path.
    TempDir home_;
    CursorLogWatcher watcher_{home_.path()};
};

TEST(CursorLogWatcherValueTest, ReadsBareAndQuotedValues) {
    struct Case {
        const char* line;
        // Absent when the key is not found or its quote never closes; an empty bare value gives an
        // empty string instead.
        std::optional<std::string> reason;
    } cases[] = {
        {"x reason=user-approval-requested composerId=abc", "user-approval-requested"},
        {"x reason=\"user approval requested\" y", "user approval requested"},
        {"x reason=\"unterminated composerId=abc", std::nullopt},
        {"x reason=\"", std::nullopt},
        {"x reason= composerId=abc", ""},
        {"x reason=last", "last"},
        {"x Reason=upper", std::nullopt},
        {"x myreason=a reason=b", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(CursorLogWatcher::value("reason", c.line), c.reason) << c.line;
}

TEST_F(CursorLogWatcherTest, FollowsLinesAppendedBetweenPolls) {
    fs::path path = log();
    EXPECT_EQ(watcher_.waitingChats(), Set{});
    // The second line lacks the [ComposerWakelockManager] tag, so zzz must not show up.
    append(path, wakelock("user-approval-requested", "abc") + "unrelated reason=user-approval-requested composerId=zzz\n");
    EXPECT_EQ(watcher_.waitingChats(), Set{"abc"});

    // A line without its line feed yet is neither used nor skipped.
    std::string released = wakelock("composer-running", "abc");
    // The first 60 characters end in "Acq", before the reason and the composer id.
    append(path, released.substr(0, 60));
    EXPECT_EQ(watcher_.waitingChats(), Set{"abc"});
    append(path, released.substr(60));
    EXPECT_EQ(watcher_.waitingChats(), Set{});

    // Bad bytes spoil only their own line, and the reading goes on past them.
    append(path, "\xff\xfe [ComposerWakelockManager] reason=user-approval-requested composerId=bad\xc3\n" +
                     wakelock("user-approval-requested", "def"));
    EXPECT_EQ(watcher_.waitingChats(), (Set{"bad\xef\xbf\xbd", "def"}));
}

TEST_F(CursorLogWatcherTest, RereadsALogThatShrank) {
    fs::path path = log();
    append(path, std::string(1000, 'x') + "\n");
    EXPECT_EQ(watcher_.waitingChats(), Set{});
    // The new log has 126 bytes against 1001 before, so reading on from the old position would
    // find nothing.
    std::ofstream(path, std::ios::trunc) << wakelock("user-approval-requested", "abc");
    EXPECT_EQ(watcher_.waitingChats(), Set{"abc"});
}

TEST_F(CursorLogWatcherTest, FirstLookReadsOnlyTheLast256KiB) {
    fs::path path = log();
    // The filler leaves this line nearly 1 MiB before the end, far outside the part that is read.
    std::string text = wakelock("user-approval-requested", "early");
    while (text.size() < 1024 * 1024) text += std::string(99, '.') + "\n";
    text += wakelock("user-approval-requested", "late");
    append(path, text);
    EXPECT_EQ(watcher_.waitingChats(), Set{"late"});
}

TEST_F(CursorLogWatcherTest, ReadsOnlyTheNewestSessionsWindowLogs) {
    append(log("20260101T090000"), wakelock("user-approval-requested", "old"));
    append(log("20260101T100000", "window1"), wakelock("user-approval-requested", "one"));
    append(log("20260101T100000", "window2"), wakelock("user-approval-requested", "two"));
    // Same session, but its directory is not a window's.
    append(log("20260101T100000", "shared"), wakelock("user-approval-requested", "other"));
    EXPECT_EQ(watcher_.waitingChats(), (Set{"one", "two"}));

    TempDir empty;
    EXPECT_EQ(CursorLogWatcher(empty.path()).waitingChats(), Set{});
}

}  // namespace
}  // namespace quillaro
