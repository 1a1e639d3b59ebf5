/*
 * Checks the watcher that notices turns which ended without a hook to say so. A check takes quiet
 * working chats from the store, has their files read through the ChatReads queue and puts what it
 * finds back into the store as a notice. Since the reading is queued, the tests wait for the queue
 * before looking at the store. The clock is set relative to the transcript's real modification
 * time, because the outcome depends on how the write, the last hook and the present lie to each
 * other.
 */
#include "core/service/turn_watcher.h"

#include "core/records/file_slice.h"
#include "tests/core/service/step_database.h"
#include "tests/core/service/watch_fixture.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

const std::string kFinished =
    R"({"type":"assistant","message":{"stop_reason":"end_turn","content":[{"type":"text","text":"done"}]}})" "\n";
const std::string kInterrupted =
    R"({"type":"user","message":{"content":[{"type":"text","text":"[Request interrupted by user]"}]}})" "\n";

class TurnWatcherTest : public testing::WatchTest {
protected:
    // A Claude Code transcript; the clock is set relative to its modification time.
    std::string transcript(const std::string& name, const std::string& text) {
        fs::path path = home / name;
        testing::writeTextFile(path, text);
        modified = *modificationTime(path);
        return path.string();
    }
    // The interruptedAt time tells whether a notice was given; only then is the newest timeline
    // entry taken as its text.
    std::optional<std::string> lastNotice(AgentKind agent, const std::string& id) {
        Session s = stored(agent, id);
        if (s.interruptedAt) return std::string(s.timeline.back().text());
        return std::nullopt;
    }

    Date modified = 0;
    // Built from members of the base class, which exist before it and are destroyed after it.
    TurnWatcher watcher{store, clock, home.path(), reads};
    std::function<void()> check = [this] {
        watcher.checkInterrupted();
        reads.waitForQueued();
    };
};

TEST_F(TurnWatcherTest, AFinishedTurnIsNoticedOnceItsTranscriptSettled) {
    std::string path = transcript("done.jsonl", kFinished);
    // The hook below falls at modified + 0.5, later than the write. A finished turn is noticed all
    // the same, whereas a stop in the next test is not.
    clock.set(modified + 2);
    chat(AgentKind::claude, "s", EventKind::working, 1.5, path);

    EXPECT_TRUE(changesDuring(check).empty());  // written 2 s ago: the agent may still write
    EXPECT_EQ(stored(AgentKind::claude, "s").status, SessionStatus::working);
    clock.set(modified + 8);
    EXPECT_EQ(changesDuring(check), (std::vector<SessionKey>{{AgentKind::claude, "s"}}));
    EXPECT_EQ(lastNotice(AgentKind::claude, "s"), "Finished");
    EXPECT_EQ(stored(AgentKind::claude, "s").status, SessionStatus::idle);
}

TEST_F(TurnWatcherTest, AStopCountsOnlyWhenWrittenAfterTheLastHook) {
    std::string path = transcript("stopped.jsonl", kInterrupted);
    // Both chats share one transcript, so the time of the hook alone makes the difference.
    clock.set(modified + 5);
    chat(AgentKind::claude, "before", EventKind::working, 3, path);  // hook 2 s after the write
    chat(AgentKind::claude, "after", EventKind::working, 6, path);   // hook 1 s before the write
    check();
    EXPECT_EQ(lastNotice(AgentKind::claude, "before"), std::nullopt);
    EXPECT_EQ(lastNotice(AgentKind::claude, "after"), "Stopped in Claude Code");
}

TEST_F(TurnWatcherTest, OnlyQuietWorkingChatsWithNothingPendingAreRead) {
    std::string path = transcript("stopped.jsonl", kInterrupted);
    // The hooks of "pending" and "idle" lie at modified - 4.5, before the stop was written. The
    // time of the stop would let both through, so it is the open request and the idle status that
    // keep them from being noticed.
    clock.set(modified + 0.5);
    chat(AgentKind::claude, "recent", EventKind::working, 0.2, path);
    chat(AgentKind::claude, "pending", EventKind::working, 5, path);
    addPending({AgentKind::claude, "pending"});
    chat(AgentKind::claude, "idle", EventKind::turnFinished, 5, path);
    chat(AgentKind::codex, "no-transcript", EventKind::working, 5);
    EXPECT_TRUE(changesDuring(check).empty());
    for (const char* id : {"recent", "pending", "idle"}) EXPECT_FALSE(stored(AgentKind::claude, id).interruptedAt) << id;
}

TEST_F(TurnWatcherTest, AntigravityStopsFromItsStepDatabase) {
    testing::writeStepDatabase(home.path(), "antigravity-ide", "cancelled", {{3, 5, "context canceled"}});
    testing::writeStepDatabase(home.path(), "antigravity-ide", "fine", {{3, 3, ""}});
    // No transcript is given: the database is found by the chat's id under the home folder.
    chat(AgentKind::antigravity, "cancelled", EventKind::working, 2);
    chat(AgentKind::antigravity, "fine", EventKind::working, 2);
    EXPECT_EQ(changesDuring(check), (std::vector<SessionKey>{{AgentKind::antigravity, "cancelled"}}));
    EXPECT_EQ(lastNotice(AgentKind::antigravity, "cancelled"), "Stopped in Antigravity");
    EXPECT_EQ(lastNotice(AgentKind::antigravity, "fine"), std::nullopt);
    // Noticed once per turn: the chat is idle now.
    EXPECT_TRUE(changesDuring(check).empty());
}

}  // namespace
}  // namespace quillaro
