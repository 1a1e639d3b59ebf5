#include "core/model/session_persistence.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "core/base/file_pieces.h"
#include "core/model/quillaro_paths.h"
#include "core/model/session_store.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

// The chats in the store's order.
std::vector<Session> byKey(std::vector<Session> chats) {
    std::sort(chats.begin(), chats.end(), [](const Session& a, const Session& b) { return a.key < b.key; });
    return chats;
}

// The chats as `persistence` gives them back, in the store's order.
std::vector<Session> loadedInOrder(SessionPersistence&& persistence) { return byKey(persistence.load()); }

std::vector<Session> snapshotInOrder(const SessionStore& store) { return byKey(store.snapshot()); }

// The chats as shared records, as the service saves them.
std::vector<std::shared_ptr<const Session>> shared(const std::vector<Session>& chats) {
    std::vector<std::shared_ptr<const Session>> records;
    for (const Session& chat : chats) records.push_back(std::make_shared<const Session>(chat));
    return records;
}

class SessionPersistenceTest : public ::testing::Test {
protected:
    testing::TempDir home;
    std::filesystem::path folder = QuillaroPaths(home.path()).appSupport();
    std::filesystem::path file = folder / "sessions.json";
    std::filesystem::path bad = folder / "sessions.json.bad";
    std::filesystem::path journal = folder / "sessions.journal";
    std::filesystem::path badJournal = folder / "sessions.journal.bad";

    // With `fileText` (no file when absent) and `journalText` beside it:
    // they read as `chats`, and the next save keeps the journal aside whole.
    void expectReadWithTheJournalKeptAside(const std::optional<std::string>& fileText, const std::string& journalText,
                                           const std::vector<Session>& chats) {
        std::filesystem::remove(badJournal);
        std::filesystem::remove(file);
        if (fileText) writeTextFile(file, *fileText);
        writeTextFile(journal, journalText);
        SessionPersistence persistence(file);
        const std::vector<Session> loaded = byKey(persistence.load());
        EXPECT_EQ(loaded, chats);
        persistence.saveRecords(shared(loaded));
        EXPECT_EQ(readTextFile(badJournal), journalText);
        EXPECT_EQ(loadedInOrder(SessionPersistence(file)), chats);
    }
};

TEST_F(SessionPersistenceTest, ChatsSurviveARestart) {
    ManualClock clock(1'700'000'000.123456789);
    SessionStore before(clock);
    AgentEvent e;
    e.agent = AgentKind::codex;
    e.sessionId = "r1";
    e.projectPath = "/home/ada/src/quill";
    e.kind = EventKind::toolFinished;
    e.title = "Ran \"make\"";
    e.detail = "make -j8 \u2014 \U0001F44D";
    e.toolName = "shell";
    e.receivedAt = clock.now() - 0.1;
    before.apply(e);
    e.agent = AgentKind::cursor;
    e.kind = EventKind::turnFinished;
    e.receivedAt = clock.now() - 1.0 / 3;
    before.apply(e);
    before.addPending({UUID::random(), PendingKind::permission, "rm", std::nullopt, clock.now(), clock.now() + 300},
                      {AgentKind::codex, "r1"});

    SessionPersistence(file).save(before.snapshot());
    EXPECT_EQ(testing::fileMode(folder), 0700);
    EXPECT_EQ(testing::fileMode(file), 0600);
    std::string text = readTextFile(file);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find(R"("projectPath":"\/home\/ada\/src\/quill")"), std::string::npos);

    std::vector<Session> loaded = SessionPersistence(file).load();
    EXPECT_EQ(loaded, before.snapshot());  // every field, dates to the last bit

    SessionStore after(clock);
    after.restore(loaded);
    Session codex = *after.session({AgentKind::codex, "r1"});
    EXPECT_EQ(codex.status, SessionStatus::idle);
    EXPECT_TRUE(codex.pending.empty());
    EXPECT_EQ(codex.timeline, loaded[0].timeline);
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// A finished tool titled `title` in each chat named.
void ranTests(SessionStore& store, std::initializer_list<const char*> ids, const char* title = "Ran tests") {
    AgentEvent e;
    e.agent = AgentKind::claude;
    e.kind = EventKind::toolFinished;
    e.title = title;
    for (const char* id : ids) {
        e.sessionId = id;
        store.apply(e);
    }
}

// The store's records saved again after one chat changed (and one left)
// come back as the store holds them, and a whole file written then is the
// one a fresh save writes: no text kept of a record outlives its change.
TEST_F(SessionPersistenceTest, RecordsSavedAgainAfterAChangeMatchAFreshSave) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    ranTests(store, {"a", "b", "c"});
    SessionPersistence persistence(file);
    persistence.saveRecords(store.chats());
    ranTests(store, {"b"}, "Ran the linter");
    store.remove({AgentKind::claude, "c"});
    persistence.saveRecords(store.chats());
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));

    SessionPersistence(file).saveRecords(store.chats());
    const std::filesystem::path fresh = folder / "fresh.json";
    SessionPersistence(fresh).save(store.snapshot());
    EXPECT_EQ(readTextFile(file), readTextFile(fresh));
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
}

// What another program did to the saved file between two saves never
// finds its way into the next: unchanged records are copied from the file
// saved last only while nothing wrote into it, and changes go to the
// journal only while the file it follows is in place.
TEST_F(SessionPersistenceTest, ChangesToTheSavedFileAreNotCopiedIntoTheNext) {
    struct Case {
        const char* name;
        std::function<void()> disturb;
    };
    auto overwrite = [this](const std::string& from, const std::string& to) {
        std::string text = readTextFile(file);
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
        std::FILE* out = std::fopen(file.c_str(), "r+");  // in place, the same size
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    };
    const Case cases[] = {
        {"written over in place", [&] { overwrite("Ran tests", "Ran XXXXX"); }},
        {"replaced by another file", [&] { writeTextFile(file, "[]"); }},
        {"removed", [&] { std::filesystem::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(1'700'000'000);
        SessionStore store(clock);
        ranTests(store, {"a", "b"});
        SessionPersistence persistence(file);
        persistence.saveRecords(store.chats());
        c.disturb();
        ranTests(store, {"b"}, "Ran the linter");
        persistence.saveRecords(store.chats());

        const std::filesystem::path fresh = folder / "fresh.json";
        SessionPersistence(fresh).save(store.snapshot());
        EXPECT_EQ(readTextFile(file), readTextFile(fresh));
        EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
    }
}

// A save after the first writes what changed, not the history: the file
// stays as it was and the journal grows by the changed chat alone, until
// the journal reaches half the file and the whole file is written again.
TEST_F(SessionPersistenceTest, ASaveWritesWhatChanged) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    std::vector<std::string> ids;
    for (int i = 0; i < 400; ++i) ids.push_back("chat" + std::to_string(i));
    for (const std::string& id : ids) ranTests(store, {id.c_str()}, std::string(2000, 'x').c_str());
    SessionPersistence persistence(file);
    persistence.saveRecords(store.chats());
    const auto fileBytes = std::filesystem::file_size(file);
    auto journalBytes = std::filesystem::file_size(journal);

    const std::string written = readTextFile(file);
    for (int i = 0; i < 20; ++i) {
        ranTests(store, {"chat7"});
        persistence.saveRecords(store.chats());
        EXPECT_EQ(readTextFile(file), written);
        const auto grown = std::filesystem::file_size(journal) - journalBytes;
        EXPECT_GT(grown, 0u);
        EXPECT_LT(grown, 2 * store.chat({AgentKind::claude, "chat7"})->timeline.size() * 2100);
        journalBytes += grown;
    }
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));

    for (int i = 0; i < 1000 && std::filesystem::file_size(journal) < fileBytes / 2; ++i) {
        ranTests(store, {"chat9"});
        persistence.saveRecords(store.chats());
    }
    ASSERT_GE(std::filesystem::file_size(journal), fileBytes / 2);
    ranTests(store, {"chat9"});
    persistence.saveRecords(store.chats());
    EXPECT_NE(readTextFile(file), written);
    EXPECT_LT(std::filesystem::file_size(journal), 200u);  // begun anew: the lines naming the file alone
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
}

// A journal line cut short by a kill keeps the lines before it; a journal
// of an older file (the whole file written again, the journal not yet
// started anew) adds nothing to the newer file.
TEST_F(SessionPersistenceTest, AJournalAppliesOnlyWholeLinesToItsOwnFile) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    ranTests(store, {"a", "b"});
    SessionPersistence persistence(file);
    persistence.saveRecords(store.chats());
    ranTests(store, {"a"}, "Ran the linter");
    persistence.saveRecords(store.chats());
    const std::vector<Session> afterLinter = snapshotInOrder(store);
    const std::string lines = readTextFile(journal);

    ranTests(store, {"b"}, "Ran the formatter");
    persistence.saveRecords(store.chats());
    std::string cut = readTextFile(journal);
    cut.resize(cut.size() - 10);
    writeTextFile(journal, cut);
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), afterLinter);

    SessionPersistence(file).saveRecords(store.chats());  // a new file, whole
    writeTextFile(journal, lines);
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
}

// A start goes on with the file and journal it read whole: its first save
// writes what changed since, after the journal's whole lines (a line cut
// short by a kill is let go, not joined to the next).
TEST_F(SessionPersistenceTest, AStartGoesOnWithTheJournalItRead) {
    ManualClock clock(1'700'000'000);
    {
        SessionStore store(clock);
        ranTests(store, {"a", "b", "c"});
        SessionPersistence persistence(file);
        persistence.saveRecords(store.chats());
        ranTests(store, {"a"}, "Ran the linter");
        persistence.saveRecords(store.chats());
    }
    writeTextFile(journal, readTextFile(journal) + R"({"key":{"agent":"claude","id":"cut"},"sta)");
    const std::string written = readTextFile(file);

    SessionPersistence persistence(file);
    SessionStore store(clock);
    store.restore(persistence.load());
    store.remove({AgentKind::claude, "c"});  // as a start leaves out chats it does not restore
    persistence.adopt(store.chats());
    ranTests(store, {"b"}, "Ran the formatter");
    persistence.saveRecords(store.chats());
    EXPECT_EQ(readTextFile(file), written);
    const std::vector<Session> loaded = loadedInOrder(SessionPersistence(file));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].timeline.back().text(), "Ran the linter");
    EXPECT_EQ(loaded[1].timeline.back().text(), "Ran the formatter");
}

// No file is written larger than the limit it is read with: the oldest
// chats that do not fit are left out. A larger file is read in part.
TEST_F(SessionPersistenceTest, TheFileKeepsToItsLimitAndALargerOneIsReadInPart) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    for (int i = 0; i < 30; ++i) {
        clock.advance(1);
        AgentEvent e;
        e.sessionId = "chat" + std::to_string(i);
        e.kind = EventKind::toolFinished;
        e.title = "Ran tests";
        e.detail = std::string(1000, 'd');
        e.receivedAt = clock.now();
        store.apply(e);
    }
    constexpr uint64_t limit = 16 << 10;
    SessionPersistence(file, limit).saveRecords(store.chats());
    EXPECT_LE(std::filesystem::file_size(file), limit);
    std::vector<Session> kept = SessionPersistence(file, limit).load();
    ASSERT_GT(kept.size(), 5u);
    ASSERT_LT(kept.size(), 30u);
    EXPECT_EQ(kept.front().key.id, "chat29");  // the newest kept
    EXPECT_FALSE(std::filesystem::exists(bad));

    SessionPersistence(file).saveRecords(store.chats());
    ASSERT_GT(std::filesystem::file_size(file), limit);
    SessionPersistence larger(file, limit);
    std::vector<Session> part = larger.load();
    EXPECT_GT(part.size(), 5u);
    EXPECT_LT(part.size(), 30u);
    larger.save(part);
    EXPECT_GT(std::filesystem::file_size(bad), limit);  // kept aside whole
}

// Each damaged file is kept under its own name, the first as ".bad", and
// keeps it: a later damage never writes over, moves or drops the copy of
// an earlier one, whose name the user may have been told.
TEST_F(SessionPersistenceTest, EachDamagedFileIsKeptUnderItsOwnName) {
    for (int damage = 0; damage < 5; ++damage) {
        writeTextFile(file, "[{\"damage\":" + std::to_string(damage));
        SessionPersistence persistence(file);
        (void)persistence.load();
        const std::string named = bad.string() + (damage ? "." + std::to_string(damage) : "");
        EXPECT_EQ(persistence.keepDamagedCopyNow(), std::optional<std::filesystem::path>(named));
        persistence.save({});
    }
    for (int damage = 0; damage < 5; ++damage)
        EXPECT_EQ(readTextFile(bad.string() + (damage ? "." + std::to_string(damage) : "")),
                  "[{\"damage\":" + std::to_string(damage));
    EXPECT_FALSE(std::filesystem::exists(bad.string() + ".5"));
}

TEST_F(SessionPersistenceTest, EmptyAndMissingFiles) {
    EXPECT_TRUE(SessionPersistence(file).load().empty());
    SessionPersistence(file).save({});
    EXPECT_EQ(readTextFile(file), "[]");
    EXPECT_TRUE(SessionPersistence(file).load().empty());
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(SessionPersistenceTest, AnUnreadableRecordIsSkippedAndTheFileKeptAside) {
    Session good;
    good.key = {AgentKind::claude, "good"};
    good.startedAt = good.lastActivityAt = 5;
    // A record from a newer version, with a status this one does not know,
    // and one with a date beyond the range of a double.
    const std::string original = "[" + toJSON(good).written() +
        R"(,{"key":{"agent":"claude","id":"new"},"status":"paused","startedAt":1,"lastActivityAt":2,"pending":[],"timeline":[]})" +
        R"(,{"key":{"agent":"claude","id":"far"},"status":"idle","startedAt":1,"lastActivityAt":9e764,"pending":[],"timeline":[]}])";
    writeTextFile(file, original);
    ::chmod(file.c_str(), 0644);

    SessionPersistence persistence(file);
    std::vector<Session> loaded = persistence.load();
    EXPECT_EQ(loaded, std::vector<Session>{good});
    EXPECT_EQ(readTextFile(file), original);  // loading never writes

    persistence.save(loaded);
    EXPECT_EQ(readTextFile(bad), original);
    EXPECT_EQ(testing::fileMode(bad), 0600);
    EXPECT_EQ(testing::fileMode(file), 0600);
    EXPECT_EQ(SessionPersistence(file).load(), loaded);

    // Only the first save after such a load keeps a copy.
    persistence.save({});
    EXPECT_EQ(readTextFile(bad), original);
}

TEST_F(SessionPersistenceTest, DamageInTheMiddleLosesOnlyTheChatsItCovers) {
    std::vector<Session> chats;
    std::vector<size_t> starts;  // where each record begins in the file
    std::string original = "[";
    for (int i = 0; i < 4; ++i) {
        Session s;
        s.key = {AgentKind::claude, "chat" + std::to_string(i)};
        s.startedAt = s.lastActivityAt = 100 + i;
        s.timeline.push_back({UUID::random(), 100.0 + i, TimelineKind::message, "fix {the} build", "[x]"});
        s.pending.push_back({UUID::random(), PendingKind::reply, "waiting", std::nullopt, 100, 400});
        if (i) original += ",";
        starts.push_back(original.size());
        original += toJSON(s).written();
        chats.push_back(s);
    }
    original += "]";
    auto nuls = [&](size_t from, size_t to) {
        std::string text = original;
        std::fill(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to), '\0');
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"cut inside the third", original.substr(0, starts[2] + 40), {0, 1}},
        {"cut after the second", original.substr(0, starts[2] - 1), {0, 1}},
        {"cut inside the first", original.substr(0, 30), {}},
        {"zeros inside the second", nuls(starts[1] + 20, starts[1] + 60), {0, 2, 3}},
        {"zeros over the second and third", nuls(starts[1] + 20, starts[2] + 20), {0, 3}},
        {"zeros over the opening", nuls(0, 10), {1, 2, 3}},
        {"zeros after the end", original + std::string(8, '\0'), {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(bad);
        writeTextFile(file, c.text);
        std::vector<Session> expected;
        for (int i : c.kept) expected.push_back(chats[static_cast<size_t>(i)]);

        SessionPersistence persistence(file);
        EXPECT_EQ(persistence.load(), expected);
        persistence.save(expected);
        EXPECT_EQ(readTextFile(bad), c.text);
        EXPECT_EQ(SessionPersistence(file).load(), expected);
    }
}

// A history longer than the pieces it is read in: records that cross from
// one piece into the next and one longer than two pieces read whole, and
// damage past the first piece loses only the chat it covers.
TEST_F(SessionPersistenceTest, AHistoryLongerThanAPieceReadsWhole) {
    std::vector<Session> chats;
    std::vector<size_t> starts;
    std::string original = "[";
    for (int i = 0; i < 12; ++i) {
        Session s;
        s.key = {AgentKind::codex, "long" + std::to_string(i)};
        s.startedAt = s.lastActivityAt = 10 + i;
        const size_t length = i == 5 ? 2 * FilePieces::kPiece + 7 : 300'000 + static_cast<size_t>(i);
        s.timeline.push_back({UUID::random(), 10.0 + i, TimelineKind::message, "Said", std::string(length, 'a')});
        if (i) original += ", ";
        starts.push_back(original.size());
        original += toJSON(s).written();
        chats.push_back(s);
    }
    original += "]\n";
    std::string zeros = original;
    std::fill_n(zeros.begin() + static_cast<long>(starts[9] + 100), 50, '\0');
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> lost;
    };
    const Case cases[] = {
        {"whole", original, {}},
        {"zeros inside the tenth", zeros, {9}},
        {"cut inside the last", original.substr(0, starts[11] + 1000), {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(bad);
        writeTextFile(file, c.text);
        std::vector<Session> expected;
        for (int i = 0; i < 12; ++i)
            if (std::find(c.lost.begin(), c.lost.end(), i) == c.lost.end()) expected.push_back(chats[size_t(i)]);

        SessionPersistence persistence(file);
        EXPECT_EQ(persistence.load(), expected);
        persistence.save(expected);
        EXPECT_EQ(std::filesystem::exists(bad), !c.lost.empty());
    }
}

// Damage that nests deeply would make each "{" a fresh parse down to the
// nesting limit: reading around it takes one pass over the file instead.
TEST_F(SessionPersistenceTest, DeeplyNestedDamageIsReadInOnePass) {
    Session before, after;
    before.key = {AgentKind::claude, "before"};
    after.key = {AgentKind::codex, "after"};
    before.startedAt = before.lastActivityAt = after.startedAt = after.lastActivityAt = 7;
    constexpr size_t kLevels = 300'000;
    auto repeated = [](std::string_view unit, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += unit;
        return text;
    };
    struct Case {
        const char* name;
        std::string damage;
    };
    const Case cases[] = {
        {"objects never closed", repeated(R"({"a":)", kLevels)},
        {"objects in lists never closed", repeated(R"({"a":[)", kLevels)},
        {"whole objects nested past the limit", repeated(R"({"a":)", kLevels) + "1" + std::string(kLevels, '}')},
        {"lists of records cut short", repeated(R"([{"key":{"agent":"claude","id":"x"},"status":"idle",)", kLevels / 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(bad);
        const std::string text = "[" + toJSON(before).written() + "," + c.damage + "," + toJSON(after).written() + "]";
        writeTextFile(file, text);
        SessionPersistence persistence(file);
        EXPECT_EQ(persistence.load(), (std::vector<Session>{before, after}));
        persistence.save({before, after});
        EXPECT_EQ(readTextFile(bad), text);
    }
}

TEST_F(SessionPersistenceTest, FilesThatAreNotAChatListGiveNoChatsAndAreKept) {
    for (const char* text : {"{\"sessions\":[]}", "[{\"key\":", "", "\xC3\x28"}) {
        std::filesystem::remove(bad);
        writeTextFile(file, text);
        SessionPersistence persistence(file);
        EXPECT_TRUE(persistence.load().empty()) << text;
        persistence.save({});
        EXPECT_EQ(readTextFile(bad), text);
        EXPECT_EQ(readTextFile(file), "[]");
    }
}

TEST_F(SessionPersistenceTest, ASaveThatCannotWriteLeavesNothingBehind) {
    writeTextFile(folder.parent_path(), "a file where a folder should be");
    SessionPersistence(file).save({});
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The chats of a sessions.json alone, read as any JSON reader (an older
// build, a backup tool) reads it.
std::vector<Session> fileAlone(const std::filesystem::path& path) {
    std::vector<Session> chats;
    auto json = JSONValue::parse(readTextFile(path));
    EXPECT_TRUE(json && fromJSON(*json, chats)) << readTextFile(path);
    return byKey(std::move(chats));
}

// Chats a, b and c saved whole, then a changed, d added and b removed: the
// changes are in the journal alone.
void saveThenChange(SessionStore& store, SessionPersistence& persistence) {
    ranTests(store, {"a", "b", "c"});
    persistence.saveRecords(store.chats());
    ranTests(store, {"a", "d"}, "Ran the linter");
    store.remove({AgentKind::claude, "b"});
    persistence.saveRecords(store.chats());
}

// A journal names its file by content: a copy of the folder as `cp -a`
// makes it (every inode new) and the same folder under another device
// number read it whole, and the copy goes on adding to it.
TEST_F(SessionPersistenceTest, AJournalFollowsItsFileWhereverTheFolderGoes) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    {
        SessionPersistence persistence(file);
        saveThenChange(store, persistence);
    }
    ASSERT_NE(fileAlone(file), snapshotInOrder(store));

    std::vector<Session> remounted = fileAlone(file);
    SessionJournal::File base;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::fstat(fd, &base.status), 0);
    base.fd = fd;
    base.status.st_dev += 1;
    base.status.st_ino += 1;
    SessionJournal(journal, StateFile::kMaxBytes).replay(remounted, base);
    ::close(fd);
    EXPECT_EQ(byKey(remounted), snapshotInOrder(store)) << "under another device number";

    testing::TempDir other;
    const std::filesystem::path copy = other.path() / "quillaro";
    ASSERT_EQ(std::system(("cp -a '" + folder.string() + "' '" + copy.string() + "'").c_str()), 0);
    SessionPersistence copied(copy / "sessions.json");
    EXPECT_EQ(byKey(copied.load()), snapshotInOrder(store)) << "copied";
    copied.adopt(store.chats());
    const std::string written = readTextFile(copy / "sessions.json");
    ranTests(store, {"c"}, "Ran the formatter");
    copied.saveRecords(store.chats());
    EXPECT_EQ(readTextFile(copy / "sessions.json"), written) << "the change went to the journal";
    EXPECT_EQ(loadedInOrder(SessionPersistence(copy / "sessions.json")), snapshotInOrder(store));
}

// A journal is read onto no file but the one it follows: beside a file
// written since, an older file put back, no file at all, or as an older
// build's journal of a file that has moved, it adds nothing (no chat goes
// back to an older state, none removed comes back), and the next save keeps
// it aside whole rather than drop it.
TEST_F(SessionPersistenceTest, AJournalOfAnotherFileIsKeptAsideUnread) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    SessionPersistence persistence(file);
    SessionStore before(clock);
    ranTests(before, {"a"});
    const std::vector<Session> older = snapshotInOrder(before);
    saveThenChange(store, persistence);
    const std::vector<Session> followed = fileAlone(file);
    const std::string lines = readTextFile(journal);
    ranTests(store, {"a"}, "Ran the formatter");
    SessionPersistence(folder / "newer.json").save(store.snapshot());
    const std::vector<Session> newer = snapshotInOrder(store);

    // No file has inode 0.
    const std::string olderBuildsLines =
        R"({"follows":{"device":1,"inode":0}})" "\n" + lines.substr(lines.find('\n', lines.find('\n') + 1) + 1);
    struct Case {
        const char* name;
        std::optional<std::vector<Session>> chats;  // the file beside it; none without one
        std::string journalText;
    };
    const Case cases[] = {
        {"a file written since", newer, lines},
        {"an older file put back", older, lines},
        {"no file", std::nullopt, lines},
        {"an older build's, of a file moved", followed, olderBuildsLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectReadWithTheJournalKeptAside(c.chats ? std::optional(toJSON(*c.chats).written()) : std::nullopt,
                                          c.journalText, c.chats.value_or(std::vector<Session>{}));
    }
}

// A kill at any point of a whole write loses nothing acknowledged and reads
// no line onto a file that holds it already: the journal names the new
// file before it takes the old one's place. Between the two, chat d was
// removed, so a line of the old journal read again would bring it back.
// (Second names of the files keep them as a kill would have left them.)
TEST_F(SessionPersistenceTest, AKillDuringAWholeWriteLosesNothingAndReadsNothingTwice) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    SessionPersistence persistence(file);
    saveThenChange(store, persistence);
    const std::vector<Session> acknowledged = snapshotInOrder(store);
    ASSERT_EQ(::link(file.c_str(), (folder / "old.json").c_str()), 0);
    ASSERT_EQ(::link(journal.c_str(), (folder / "old.journal").c_str()), 0);
    store.remove({AgentKind::claude, "d"});
    ranTests(store, {"c"}, "Ran the formatter");
    persistence.saveAtRest(store.chats());
    ASSERT_FALSE(std::filesystem::exists(journal));

    struct Case {
        const char* name;
        std::filesystem::path fileThen;
        std::vector<Session> chats;
    };
    const Case cases[] = {
        {"before the new file took the old one's place", folder / "old.json", acknowledged},
        {"before the journal went", file, snapshotInOrder(store)},
    };
    const std::string oldJournal = readTextFile(folder / "old.journal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTextFile(folder / "then.json", readTextFile(c.fileThen));
        writeTextFile(folder / "then.journal", oldJournal);
        SessionPersistence then(folder / "then.json");
        const std::vector<Session> loaded = byKey(then.load());
        EXPECT_EQ(loaded, c.chats);
        then.saveAtRest(shared(loaded));
        EXPECT_FALSE(std::filesystem::exists(folder / "then.journal.bad")) << "kept aside";
        EXPECT_EQ(fileAlone(folder / "then.json"), c.chats);
    }
}

// A stop leaves the file alone holding every chat, as any JSON reader
// reads it: the journal's changes written into it, the journal removed,
// also after a start that found the journal a kill left and changed
// nothing. With nothing in the journal, the file is not written again.
TEST_F(SessionPersistenceTest, AStopLeavesTheFileAloneHoldingEveryChat) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    {
        SessionPersistence persistence(file);
        saveThenChange(store, persistence);  // then killed
    }
    // What the restored store held, as the stop left it.
    auto startAndStop = [&] {
        SessionPersistence persistence(file);
        SessionStore restored(clock);
        restored.restore(persistence.load());
        persistence.adopt(restored.chats());
        persistence.saveRecords(restored.chats());  // nothing changed
        persistence.saveAtRest(restored.chats());
        return snapshotInOrder(restored);
    };
    const std::vector<Session> held = startAndStop();
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(fileAlone(file), held);
    EXPECT_EQ(held.size(), 3u);

    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_EQ(startAndStop(), held);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written again";
    EXPECT_FALSE(std::filesystem::exists(journal));
}

// Another program removes the journal or puts a file in its place (a
// folder kept in step with another, by rename()) while saves go on adding to
// it: the next save or stop notices, writes every chat into the file and
// begins anew, so nothing acknowledged is lost. An older copy of the
// journal holds nothing it lacked and goes; another program's file is kept
// aside and named first.
TEST_F(SessionPersistenceTest, AJournalRemovedOrReplacedUnderTheSavesLosesNothing) {
    struct Case {
        const char* name;
        // What becomes of the journal, given a copy of it as it stood.
        std::function<void(const std::string& copy)> change;
        bool keptAside;
    };
    const std::filesystem::path placed = folder / "placed";
    auto putInPlace = [&](const std::string& text) {
        writeTextFile(placed, text);
        ASSERT_EQ(std::rename(placed.c_str(), journal.c_str()), 0);
    };
    const std::string otherLine = R"({"key":{"agent":"codex","id":"elsewhere"}})" "\n";
    const Case cases[] = {
        {"removed", [&](const std::string&) { std::filesystem::remove(journal); }, false},
        {"an older copy in its place", putInPlace, false},
        {"another file in its place", [&](const std::string& copy) { putInPlace(copy + otherLine); }, true},
    };
    for (const bool stopAfter : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stopAfter ? ", then a stop" : ", then a save"));
            std::filesystem::remove_all(folder);
            ManualClock clock(1'700'000'000);
            SessionStore store(clock);
            SessionPersistence persistence(file);
            saveThenChange(store, persistence);
            c.change(readTextFile(journal));
            const std::optional<std::string> placedText =
                std::filesystem::exists(journal) ? std::optional(readTextFile(journal)) : std::nullopt;
            ranTests(store, {"e", "f"}, "Ran the benchmarks");
            if (stopAfter) persistence.saveAtRest(store.chats());
            else persistence.saveRecords(store.chats());

            EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
            EXPECT_EQ(fileAlone(file), snapshotInOrder(store)) << "not written whole";
            EXPECT_EQ(std::filesystem::exists(journal), !stopAfter);
            EXPECT_EQ(persistence.takeJournalKeptAside(), c.keptAside ? std::optional(badJournal) : std::nullopt);
            if (c.keptAside) EXPECT_EQ(readTextFile(badJournal), placedText.value_or(""));
            else EXPECT_FALSE(std::filesystem::exists(badJournal));
            // Saves go on adding to the new journal.
            ranTests(store, {"g"});
            persistence.saveRecords(store.chats());
            EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
        }
}

// With no save to make, the removal or replacement of the file or the
// journal is told once, whether the saves began the journal or a start read
// it, until a save has put them in place again and the next change is told;
// what a program keeping the folder in step changes of the file's own
// status (its mode, a link to it) asks for no write.
TEST_F(SessionPersistenceTest, TheFileOrJournalRemovedOrReplacedIsToldOnceUntilSaved) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool displaced;
    };
    const std::filesystem::path placed = folder / "placed";
    auto copyInPlace = [&](const std::filesystem::path& path) {
        writeTextFile(placed, readTextFile(path));
        ASSERT_EQ(std::rename(placed.c_str(), path.c_str()), 0);
    };
    const Case cases[] = {
        {"the journal removed", [&] { std::filesystem::remove(journal); }, true},
        {"a copy of the journal in its place", [&] { copyInPlace(journal); }, true},
        {"the file removed", [&] { std::filesystem::remove(file); }, true},
        {"a copy of the file in its place", [&] { copyInPlace(file); }, true},
        {"the file's mode changed and a link made to it",
         [&] {
             ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
             ASSERT_EQ(::link(file.c_str(), placed.c_str()), 0);
         },
         false},
    };
    for (const bool started : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (started ? ", the journal read at a start" : ""));
            std::filesystem::remove_all(folder);
            ManualClock clock(1'700'000'000);
            SessionStore store(clock);
            std::optional<SessionPersistence> persistence(std::in_place, file);
            saveThenChange(store, *persistence);
            if (started) {
                persistence.emplace(file);
                store.restore(persistence->load());
                persistence->adopt(store.chats());
            }
            EXPECT_FALSE(persistence->takeDisplaced());
            c.change();
            EXPECT_EQ(persistence->takeDisplaced(), c.displaced);
            EXPECT_FALSE(persistence->takeDisplaced()) << "told again";
            persistence->saveRecords(store.chats());
            EXPECT_FALSE(persistence->takeDisplaced());
            if (c.displaced) {
                EXPECT_EQ(fileAlone(file), snapshotInOrder(store)) << "not written whole";
            }
            std::filesystem::remove(journal);
            EXPECT_TRUE(persistence->takeDisplaced()) << "the next change untold";
        }
}

// While saves go on, another program puts a file in place of sessions.json
// or of the journal (by rename(), as a folder kept in step or a restore
// does), writes into sessions.json (a `cp` over it) or puts a loop of links
// there: each time it is told, kept aside under a name of its own before
// the save that follows replaces it, and that name is the one given; the
// chats are saved whole again. An earlier copy is never moved or dropped.
TEST_F(SessionPersistenceTest, WhatAnotherProgramPutsInPlaceOfTheFilesIsKeptUnderTheNameGiven) {
    const std::filesystem::path placed = folder / "placed";
    // What another program has there in round `round`.
    auto chatOf = [](int round) { return R"({"key":{"agent":"codex","id":"elsewhere)" + std::to_string(round) + "\"}}"; };
    struct Case {
        const char* name;
        bool journalPlace;  // the journal's place, not the file's
        std::function<void(const std::filesystem::path&, const std::string&)> put;
    };
    auto renamedIn = [&](const std::filesystem::path& path, const std::string& text) {
        writeTextFile(placed, text);
        ASSERT_EQ(std::rename(placed.c_str(), path.c_str()), 0);
    };
    auto writtenInto = [](const std::filesystem::path& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        ::close(fd);
    };
    auto loopOfLinks = [&](const std::filesystem::path& path, const std::string&) {
        std::filesystem::create_symlink(path.filename(), placed);
        ASSERT_EQ(std::rename(placed.c_str(), path.c_str()), 0);
    };
    const Case cases[] = {
        {"another file renamed in", false, renamedIn},
        {"written into", false, writtenInto},
        {"a loop of links", false, loopOfLinks},
        {"another journal renamed in", true, renamedIn},
        {"a loop of links in the journal's place", true, loopOfLinks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        ManualClock clock(1'700'000'000);
        SessionStore store(clock);
        SessionPersistence persistence(file);
        saveThenChange(store, persistence);
        const std::filesystem::path& path = c.journalPlace ? journal : file;
        auto named = [&](int round) { return path.string() + ".bad" + (round ? "." + std::to_string(round) : ""); };
        std::vector<std::string> texts;
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            texts.push_back(c.journalPlace ? readTextFile(journal) + chatOf(round) + "\n" : "[" + chatOf(round) + "]");
            c.put(path, texts.back());
            EXPECT_TRUE(persistence.takeDisplaced());
            ranTests(store, {"e"}, round % 2 ? "Ran the linter" : "Ran tests");
            persistence.saveRecords(store.chats());
            EXPECT_EQ(c.journalPlace ? persistence.takeJournalKeptAside() : persistence.takeFileKeptAside(),
                      std::optional(std::filesystem::path(named(round))));
            EXPECT_EQ(c.journalPlace ? persistence.takeFileKeptAside() : persistence.takeJournalKeptAside(),
                      std::nullopt);
            EXPECT_FALSE(persistence.takeDisplaced()) << "in place again";
            EXPECT_EQ(fileAlone(file), snapshotInOrder(store)) << "not written whole";
            EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(store));
        }
        // Each copy is still where it was said to be, holding what was put there.
        for (int round = 0; round < 4; ++round) {
            if (std::filesystem::is_symlink(named(round)))
                EXPECT_EQ(std::filesystem::read_symlink(named(round)), path.filename()) << round;
            else EXPECT_EQ(readTextFile(named(round)), texts[size_t(round)]) << round;
        }
        EXPECT_FALSE(std::filesystem::exists(named(4)));
    }
}

// A journal line this version cannot read is never dropped: the lines
// around it are read, and the journal is kept aside whole before the next
// save replaces it.
TEST_F(SessionPersistenceTest, AJournalLineThisVersionCannotReadKeepsTheJournalAside) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    SessionPersistence persistence(file);
    saveThenChange(store, persistence);
    ranTests(store, {"e"}, "Ran the linter");
    persistence.saveRecords(store.chats());
    const std::string written = readTextFile(file);
    const std::string lines = readTextFile(journal);
    const size_t eLine = lines.find(R"({"key":{"agent":"claude","id":"e"})");
    ASSERT_NE(eLine, std::string::npos);
    const size_t status = lines.find(R"("status":")", eLine) + 10;
    store.remove({AgentKind::claude, "e"});
    const std::vector<Session> readable = snapshotInOrder(store);

    struct Case {
        const char* name;
        std::string journalText;
    };
    const Case cases[] = {
        {"a newer version's status", lines.substr(0, status) + "paused" + lines.substr(lines.find('"', status))},
        {"damaged", lines.substr(0, eLine) + "\xff\xfe" + lines.substr(eLine + 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectReadWithTheJournalKeptAside(written, c.journalText, readable);
    }
}

// Older builds named the file by device and inode: a journal of theirs
// beside its file is read, and the first save writes it into the file and
// starts one of this version's, whose first line is the one an older build
// looks for, so that it reads this version's journal after a crash.
TEST_F(SessionPersistenceTest, JournalsOfOlderBuildsAreReadAndReadThem) {
    ManualClock clock(1'700'000'000);
    SessionStore store(clock);
    ranTests(store, {"a", "b"});
    SessionPersistence(file).saveRecords(store.chats());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const std::string olderBuildsLine = R"({"follows":{"device":)" + std::to_string(st.st_dev) + R"(,"inode":)" +
                                        std::to_string(st.st_ino) + "}}\n";
    EXPECT_EQ(readTextFile(journal).substr(0, olderBuildsLine.size()), olderBuildsLine);

    ranTests(store, {"a"}, "Ran the linter");
    writeTextFile(journal, olderBuildsLine + SessionJournal::changedLine(*store.chat({AgentKind::claude, "a"})));
    SessionPersistence persistence(file);
    const std::vector<Session> loaded = byKey(persistence.load());
    EXPECT_EQ(loaded, snapshotInOrder(store));
    SessionStore restored(clock);
    restored.restore(loaded);
    persistence.adopt(restored.chats());
    ranTests(restored, {"b"}, "Ran the formatter");
    persistence.saveRecords(restored.chats());
    EXPECT_NE(readTextFile(file).find("Ran the linter"), std::string::npos) << "not written into the file";
    EXPECT_EQ(fileAlone(file), snapshotInOrder(restored));
    EXPECT_NE(readTextFile(journal).find(R"({"follows":{"bytes":)"), std::string::npos);
    EXPECT_EQ(loadedInOrder(SessionPersistence(file)), snapshotInOrder(restored));
}

}  // namespace
}  // namespace quillaro
