#include "core/model/session_persistence.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/model/quillaro_paths.h"
#include "core/model/session_store.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

class SessionPersistenceTest : public ::testing::Test {
protected:
    testing::TempDir home;
    std::filesystem::path folder = QuillaroPaths(home.path()).appSupport();
    std::filesystem::path file = folder / "sessions.json";
    std::filesystem::path bad = folder / "sessions.json.bad";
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
    // A record from a newer version, with a status this one does not know.
    const std::string original = "[" + toJSON(good).written() +
        R"(,{"key":{"agent":"claude","id":"new"},"status":"paused","startedAt":1,"lastActivityAt":2,"pending":[],"timeline":[]}])";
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

TEST_F(SessionPersistenceTest, FilesThatAreNotAChatListGiveNoChatsAndAreKept) {
    for (const char* text : {"{\"sessions\":[]}", "[{\"key\":", "", "\xC3\x28"}) {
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

}  // namespace
}  // namespace quillaro
