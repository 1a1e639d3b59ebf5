/*
 * Checks a log of activity records held in memory and saved as one JSON object a line. Records go
 * in through append(), come back newest first from recent(), and reach the file on flush(), after
 * a delay, or at once on clear(). Several tests open a second log on the same file to see what a
 * restart would find; where only memory matters, the log gets no path. Inode numbers tell an
 * append to the same file from a new file put in its place.
 */
#include "core/model/activity_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/base/text.h"
#include "core/model/quillaro_paths.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

// A quarter of a second is exact in binary, so times compare equal after a reload. The random id
// keeps records with the same text apart.
ActivityRecord record(std::string sessionId, std::string text, AgentKind agent = AgentKind::claude) {
    return {UUID::random(), 1'700'000'000.25, agent, std::move(sessionId), std::nullopt, TimelineKind::shell, std::move(text), std::nullopt};
}

// Builds file content in the form the log itself writes, with the texts numbered upwards from
// `from`, oldest first.
std::string lines(int count, int from = 0) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += toJSON(record("s", std::to_string(i))).written() + "\n";
    return text;
}

// The struct tag is needed because the function stat() hides the type of the same name.
struct stat statOf(const std::filesystem::path& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st;
}

class ActivityLogTest : public ::testing::Test {
protected:
    // The order of these members matters: each is made from the one before it, and home is
    // destroyed last.
    testing::TempDir home;
    std::filesystem::path folder = QuillaroPaths(home.path()).appSupport();
    std::filesystem::path file = folder / "activity.jsonl";
};

TEST_F(ActivityLogTest, RecordsSurviveARestart) {
    ActivityRecord full = record("s1", "Ran make");
    full.project = "/home/ada/quill";
    full.detail = "make -j8";
    full.kind = TimelineKind::permission;
    ActivityRecord bare = record("s2", "Session started", AgentKind::antigravity);
    {
        ActivityLog log(file, 3000);
        log.append(full);
        log.append(bare);
        log.flush();
    }
    // File and folder are open to their owner alone.
    EXPECT_EQ(testing::fileMode(file), 0600);
    EXPECT_EQ(testing::fileMode(folder), 0700);
    std::string text = readTextFile(file);
    EXPECT_NE(text.find(R"("project":"\/home\/ada\/quill")"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("detail", text.find('\n')), std::string::npos);  // the bare record has no optional keys

    ActivityLog reloaded(file, 3000);
    // The newest comes first, so the record appended last leads.
    EXPECT_EQ(reloaded.recent(10), (std::vector<ActivityRecord>{bare, full}));
}

TEST_F(ActivityLogTest, UnreadableLinesAreSkippedAndTheFileKeptAside) {
    const std::string good1 = toJSON(record("a", "one")).written(), good2 = toJSON(record("a", "two")).written();
    // Between two good lines stands one line for each kind of trouble: an agent and a kind that
    // are not read, a missing text, broken JSON, an empty line, and bytes that are not UTF-8, as
    // 28 cannot follow C3.
    const std::string original = good1 + "\n" +
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":1,"agent":"gemini","sessionId":"x","kind":"shell","text":"t"})" "\n" +
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":1,"agent":"claude","sessionId":"x","kind":"plan","text":"t"})" "\n" +
        R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":1,"agent":"claude","sessionId":"x","kind":"shell"})" "\n" +
        "{broken\n\n\"\xC3\x28\"\n" + good2 + "\n";
    writeTextFile(file, original);
    ActivityLog log(file, 3000);
    auto loaded = log.recent(10);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].text, "two");
    EXPECT_EQ(loaded[1].text, "one");
    EXPECT_EQ(readTextFile(file), original);  // loading never writes

    log.append(record("a", "three"));
    log.flush();
    // The first write would lose the lines that could not be read, so the old file is kept aside
    // byte for byte, and the new one holds the good records only.
    EXPECT_EQ(readTextFile(folder / "activity.jsonl.bad"), original);
    EXPECT_EQ(readTextFile(file), good1 + "\n" + good2 + "\n" + toJSON(log.recent(1)[0]).written() + "\n");
}

TEST_F(ActivityLogTest, CapacityOnLoadAndTrimmingInBatches) {
    writeTextFile(file, lines(500));
    // Of the 500 lines the newest 300 are kept, texts 200 to 499.
    ActivityLog loaded(file, 300);
    auto all = loaded.recent(1000);
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(all.front().text, "499");
    EXPECT_EQ(all.back().text, "200");

    ActivityLog log(std::nullopt, 10);
    // Trimming waits for a batch, so recent() can return more than the capacity. With a capacity
    // of 10 all 210 records are still there, and the next one cuts the log to the newest 10, texts
    // 201 to 210.
    for (int i = 0; i < 210; ++i) log.append(record("s", std::to_string(i)));
    EXPECT_EQ(log.recent(1000).size(), 210u);
    log.append(record("s", "210"));
    all = log.recent(1000);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.back().text, "201");  // the oldest 201 dropped
}

TEST_F(ActivityLogTest, DetailsAreCutTo600Characters) {
    ActivityLog log(std::nullopt, 10);
    ActivityRecord r = record("s", std::string(700, 't'));
    // The limit counts characters as a reader sees them: 599 letters and one accented cluster make
    // 600, though they take 603 bytes. The cut falls after the cluster, not between its two
    // scalars.
    r.detail = std::string(599, 'd') + "\u00e9\u0301" + "tail";  // one cluster of two scalars at 600
    log.append(r);
    r.detail = std::string(600, 'x');
    log.append(r);
    auto recent = log.recent(2);
    EXPECT_EQ(recent[0].detail, std::string(600, 'x'));
    EXPECT_EQ(recent[1].detail, std::string(599, 'd') + "\u00e9\u0301");
    // The limit of 600 is for the detail; the text keeps its 700.
    EXPECT_EQ(recent[1].text.size(), 700u);
}

TEST_F(ActivityLogTest, OneHugeCharacterIsBoundedInBytes) {
    ActivityLog log(std::nullopt, 10);
    std::string huge = "a";
    // All these accents join the "a" as one character of 200,001 bytes, which a limit in
    // characters alone would let through.
    for (int i = 0; i < 100'000; ++i) huge += "\xcc\x81";
    ActivityRecord r = record("s", huge);
    r.detail = huge;
    log.append(r);
    const ActivityRecord kept = log.recent(1).front();
    EXPECT_LE(kept.text.size(), ActivityLog::byteLimit);
    EXPECT_LE(kept.detail->size(), ActivityLog::byteLimit);
    // Each accent takes two bytes, so the byte limit must not cut between them.
    EXPECT_TRUE(isValidUTF8(kept.text) && isValidUTF8(*kept.detail));
}

TEST_F(ActivityLogTest, RecentByChat) {
    ActivityLog log(std::nullopt, 3000);
    for (int i = 0; i < 500; ++i) {
        log.append(record("mine", std::to_string(i)));
        log.append(record("mine", "codex", AgentKind::codex));
        log.append(record("other", "x"));
    }
    // The limit counts matching records, not those looked at: the newest 400 of the 500 are texts
    // 499 down to 100. The agent is part of the key, so the codex records with the same id stay
    // out.
    auto mine = log.recent(400, SessionKey{AgentKind::claude, "mine"});
    ASSERT_EQ(mine.size(), 400u);
    EXPECT_EQ(mine.front().text, "499");
    EXPECT_EQ(mine.back().text, "100");
    EXPECT_TRUE(log.recent(0).empty());
    EXPECT_EQ(log.recent(5, SessionKey{AgentKind::cursor, "mine"}).size(), 0u);
}

TEST_F(ActivityLogTest, ClearWritesTheEmptyFileAtOnce) {
    ActivityLog log(file, 3000);
    log.append(record("s", "x"));
    log.clear();
    // An empty log is written as a lone newline, which loads as no records and does not count as
    // damage.
    EXPECT_EQ(readTextFile(file), "\n");
    EXPECT_TRUE(log.recent(10).empty());
    EXPECT_TRUE(ActivityLog(file, 3000).recent(10).empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "activity.jsonl.bad"));
}

TEST_F(ActivityLogTest, AppendsAreWrittenTogetherAfterTheDelay) {
    ActivityLog log(file, 3000, 0.3);
    for (int i = 0; i < 10; ++i) log.append(record("s", std::to_string(i)));
    // Holds while the ten appends take less than the delay of 0.3 seconds.
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(file); }));
    const std::string written = readTextFile(file);  // whole once it is there
    log.waitForDelayedWrites();
    // The file was read as soon as it appeared. If the appends had each set off a write, it would
    // have changed by the time the delayed ones were done.
    EXPECT_EQ(readTextFile(file), written) << "a second write";
    EXPECT_EQ(ActivityLog(file, 3000).recent(100).size(), 10u);
}

// What a flush writes follows what arrived: new records go to the end of the
// file written before, until it holds twice the capacity; then the newest
// `capacity` records make a new file, which reads back the same.
TEST_F(ActivityLogTest, FlushesAppendUntilTheFileHoldsTwiceTheCapacity) {
    ActivityLog log(file, 10);
    auto add = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) log.append(record("s", std::to_string(i)));
        log.flush();
    };
    add(0, 3);
    const ino_t first = statOf(file).st_ino;
    const std::string before = readTextFile(file);
    // Brings the file to 20 records, exactly twice the capacity, which still counts as an append.
    add(3, 17);
    EXPECT_EQ(statOf(file).st_ino, first) << "written whole again";
    const std::string grown = readTextFile(file);
    EXPECT_EQ(grown.substr(0, before.size()), before);
    EXPECT_EQ(std::count(grown.begin(), grown.end(), '\n'), 20);

    // The 21st record goes over the limit, so a new file with texts 11 to 20 takes the place of
    // the old.
    add(20, 1);
    EXPECT_NE(statOf(file).st_ino, first);
    const std::string trimmed = readTextFile(file);
    EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), '\n'), 10);
    const auto back = ActivityLog(file, 10).recent(100);
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back.front().text, "20");
    EXPECT_EQ(back.back().text, "11");
}

// A file read whole is appended to. One whose last line a stopped write cut
// short, or that was replaced since, is written whole (atomically) instead:
// nothing is joined to a cut line, nothing goes to a file no longer there,
// and a cut line is no damage to keep aside.
TEST_F(ActivityLogTest, AFileCutShortOrReplacedIsWrittenWhole) {
    const std::string saved = lines(5);
    struct Case {
        const char* name;
        std::string onDisk;
        bool replaceAfterLoad;
        // Whether the flush is expected to keep the file that is there, seen by its inode, rather
        // than put a new one in its place.
        bool appended;
    } cases[] = {
        {"read whole", saved, false, true},
        {"cut short", saved + R"({"id":"0A1B)", false, false},
        {"replaced", saved, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before left, so that a file kept aside by one case cannot show up in
        // the next.
        std::filesystem::remove_all(folder);
        writeTextFile(file, c.onDisk);
        ActivityLog log(file, 3000);
        EXPECT_EQ(log.recent(100).size(), 5u);
        // The bytes are the same as before; only the identity of the file differs, which its
        // content could not reveal.
        if (c.replaceAfterLoad) {
            writeTextFile(folder / "other", c.onDisk);
            std::filesystem::rename(folder / "other", file);
        }
        // Taken after the swap, so the replaced case is compared with the file now at the path,
        // not with the one that was loaded.
        const ino_t before = statOf(file).st_ino;
        log.append(record("s", "new"));
        log.flush();
        EXPECT_EQ(statOf(file).st_ino == before, c.appended);
        const std::string now = readTextFile(file);
        EXPECT_EQ(now.substr(0, saved.size()), saved);
        // Five saved records and the new one. In the cut case the unfinished piece is gone, or the
        // new record would be joined to it.
        EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 6);
        EXPECT_EQ(ActivityLog(file, 3000).recent(100).size(), 6u);
        EXPECT_FALSE(std::filesystem::exists(folder / "activity.jsonl.bad"));
    }
}

}  // namespace
}  // namespace quillaro
