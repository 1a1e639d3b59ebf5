/*
 * Checks how approvals and questions that an agent shows in its own window become alerts, timeline
 * notices and a chat status. Each poll helper moves the clock, runs one check and waits for the
 * queued reads, so time passes only as a test says. Something waiting is announced once it has
 * been seen at one poll and is still there at a later one, far enough on; when it goes away the
 * chat returns to working. The step databases, transcripts and logs that the poller reads are
 * written under the fixture's home folder.
 */
#include "core/service/question_poller.h"

#include <fstream>

#include "core/records/file_slice.h"
#include "tests/core/service/step_database.h"
#include "tests/core/service/watch_fixture.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::StepRow;
using testing::writeStepDatabase;
using testing::writeTextFile;

// Adds to the end, the way a log or transcript grows while it is being watched. The temporary
// stream is closed at the end of the statement, so the text is in the file before the next poll.
void append(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::app | std::ios::binary) << text;
}

class QuestionPollerTest : public testing::WatchTest {
protected:
    // The clock moves before the check, so `after` counts towards the wait of a step seen at an
    // earlier poll. The 1.5 is how long a step must have waited to be announced.
    void pollAntigravity(double after) {
        clock.advance(after);
        poller.checkAntigravityApprovals(1.5);
        // The check hands its file reads to a queue; without this wait a test could look at the
        // alerts before the reads are done.
        reads.waitForQueued();
    }
    // As for Antigravity, but a wait of 1.0 is enough.
    void pollCursor(double after) {
        clock.advance(after);
        poller.checkCursorQuestions(1.0);
        reads.waitForQueued();
    }
    std::vector<TimelineItem> notices(AgentKind agent, const std::string& id) {
        std::vector<TimelineItem> found;
        for (const auto& item : stored(agent, id).timeline)
            if (item.kind == TimelineKind::notice) found.push_back(item);
        return found;
    }

    // The store, clock and reads belong to the base fixture, so they exist before the poller is
    // built and are still there when it is destroyed.
    QuestionPoller poller{store, clock, home.path(), reads, collectAlerts()};
};

TEST_F(QuestionPollerTest, AntigravityStepIsNoticedOnceItHasWaited) {
    fs::path steps = home / "steps.jsonl";
    writeTextFile(steps, R"({"step_index":2,"type":"USER_INPUT","content":"build it"})" "\n"
                         R"({"step_index":3,"type":"PLANNER_RESPONSE","tool_calls":[{"name":"run_command","args":{"CommandLine":"make"}}]})" "\n");
    // The database tells that step 4 is waiting, while the transcript tells what it is about: its
    // last tool call, run_command with "make", becomes the alert's "Run make".
    writeStepDatabase(home.path(), "antigravity-ide", "ag", {{4, 9, ""}});
    const SessionKey key{AgentKind::antigravity, "ag"};
    chat(key.agent, key.id, EventKind::working, 0, steps.string());

    pollAntigravity(0);  // first sighting
    EXPECT_TRUE(alertsSoFar().empty());
    pollAntigravity(1.0);  // seen for 1 s only
    EXPECT_TRUE(alertsSoFar().empty());
    // Now 1.0 + 1.0 = 2.0 since the first sighting, which is past the 1.5 limit.
    pollAntigravity(1.0);
    ASSERT_EQ(alertsSoFar().size(), 1u);
    Alert alert = alertsSoFar()[0];
    EXPECT_EQ(alert.kind, Alert::Kind::needsPermission);
    EXPECT_EQ(alert.title, "Antigravity is waiting for your OK");
    EXPECT_EQ(alert.detail, "Run make");
    // The step was found by polling and no pending request was added for it, so the alert has no
    // request to point to.
    EXPECT_FALSE(alert.requestId);
    EXPECT_EQ(stored(key.agent, key.id).status, SessionStatus::needsPermission);
    pollAntigravity(2.0);  // the same step is noticed once
    EXPECT_EQ(alertsSoFar().size(), 1u);

    // The step ends: back to working.
    writeStepDatabase(home.path(), "antigravity-ide", "ag", {{5, 3, ""}});
    pollAntigravity(2.0);
    EXPECT_EQ(stored(key.agent, key.id).status, SessionStatus::working);

    // A later step waits for the same tool: alerted again, but the timeline
    // does not repeat the notice it ends with.
    writeStepDatabase(home.path(), "antigravity-ide", "ag", {{6, 9, ""}});
    // Only the first sighting of step 6: its wait starts from here and takes nothing over from
    // step 4, so a second poll is needed for the alert.
    pollAntigravity(2.0);
    pollAntigravity(2.0);
    EXPECT_EQ(alertsSoFar().size(), 2u);
    EXPECT_EQ(stored(key.agent, key.id).status, SessionStatus::needsPermission);
    EXPECT_EQ(notices(key.agent, key.id).size(), 1u);
}

TEST_F(QuestionPollerTest, AntigravityQuestionAsksForAReply) {
    fs::path steps = home / "steps.jsonl";
    writeTextFile(steps, R"({"step_index":1,"type":"PLANNER_RESPONSE","tool_calls":[{"name":"ask_question","args":{"question":"Which port?","options":["80","8080"]}}]})" "\n");
    writeStepDatabase(home.path(), "antigravity", "q", {{2, 9, ""}});
    chat(AgentKind::antigravity, "q", EventKind::working, 0, steps.string());
    pollAntigravity(0);
    pollAntigravity(2.0);
    ASSERT_EQ(alertsSoFar().size(), 1u);
    // The row is of the same kind as in the test above; it is the tool, ask_question, that turns
    // the alert into a request for a reply instead of a permission.
    EXPECT_EQ(alertsSoFar()[0].kind, Alert::Kind::waitingReply);
    EXPECT_EQ(alertsSoFar()[0].title, "Antigravity is asking you a question");
    EXPECT_EQ(alertsSoFar()[0].detail, "Which port?\n• 80\n• 8080");
    EXPECT_EQ(stored(AgentKind::antigravity, "q").status, SessionStatus::waitingReply);
}

TEST_F(QuestionPollerTest, CursorWaitingMarkerAppearsThenClears) {
    fs::path log = home / ".config/Cursor/logs/20260101T100000/window1/renderer.log";
    // The log has a line but no marker at first, so the first poll finds nothing waiting.
    append(log, "start\n");
    chat(AgentKind::cursor, "composer-1", EventKind::working);
    pollCursor(0);
    EXPECT_TRUE(alertsSoFar().empty());

    // The marker is matched to the chat by its composerId, which equals the chat's id.
    append(log, "[info] [ComposerWakelockManager] reason=user-approval-requested composerId=composer-1\n");
    // Although 2.0 have passed since the last poll, nothing is announced: the wait is counted from
    // the poll that first sees the marker, not from when the line was written.
    pollCursor(2.0);  // first sighting
    EXPECT_TRUE(alertsSoFar().empty());
    pollCursor(2.0);
    ASSERT_EQ(alertsSoFar().size(), 1u);
    EXPECT_EQ(alertsSoFar()[0].title, "Cursor is waiting for your OK");
    EXPECT_EQ(alertsSoFar()[0].detail, "Cursor is asking you something in its window.");
    EXPECT_EQ(stored(AgentKind::cursor, "composer-1").status, SessionStatus::needsPermission);
    pollCursor(2.0);
    EXPECT_EQ(alertsSoFar().size(), 1u);

    append(log, "[info] [ComposerWakelockManager] reason=composer-running composerId=composer-1\n");
    pollCursor(2.0);
    EXPECT_EQ(stored(AgentKind::cursor, "composer-1").status, SessionStatus::working);
}

TEST_F(QuestionPollerTest, CursorQuestionIsNoticedOnceUntilTheWaitingEnds) {
    // With no chats reported as waiting by the log, the transcript alone decides in this test.
    poller.setCursorWaitingChats([] { return std::set<std::string>{}; });
    fs::path transcript = home / ".cursor/projects/app/agent-transcripts/c1/c1.jsonl";
    auto ask = [](const std::string& question) {
        return R"({"role":"assistant","message":{"content":[{"type":"tool_use","name":"AskQuestion","input":{"question":")" +
               question + R"("}}]}})" "\n";
    };
    append(transcript, R"({"role":"user","message":{"content":[{"type":"text","text":"go"}]}})" "\n" + ask("First?"));
    chat(AgentKind::cursor, "c1", EventKind::working);  // no transcript path: found under the home folder

    pollCursor(0);
    // Exactly 1.0 after the first sighting is enough, so the limit is inclusive.
    pollCursor(1.0);
    ASSERT_EQ(alertsSoFar().size(), 1u);
    EXPECT_EQ(alertsSoFar()[0].kind, Alert::Kind::waitingReply);
    EXPECT_EQ(alertsSoFar()[0].detail, "First?");
    EXPECT_EQ(notices(AgentKind::cursor, "c1").size(), 1u);
    EXPECT_EQ(stored(AgentKind::cursor, "c1").status, SessionStatus::waitingReply);

    append(transcript, ask("Second?"));
    // The chat is already waiting for a reply, so another question in the same spell raises no
    // second alert.
    pollCursor(2.0);
    EXPECT_EQ(alertsSoFar().size(), 1u);

    append(transcript, R"({"type":"turn_ended"})" "\n");
    pollCursor(2.0);
    EXPECT_EQ(stored(AgentKind::cursor, "c1").status, SessionStatus::working);
}

TEST_F(QuestionPollerTest, ChatsEndedHeldOrIdleAreNeverTouched) {
    // All four databases hold the same waiting row, so it is only the state of each chat that
    // keeps it from being announced.
    writeStepDatabase(home.path(), "antigravity-ide", "pending", {{1, 9, ""}});
    writeStepDatabase(home.path(), "antigravity-ide", "ended", {{1, 9, ""}});
    writeStepDatabase(home.path(), "antigravity-ide", "by-you", {{1, 9, ""}});
    writeStepDatabase(home.path(), "antigravity-ide", "old", {{1, 9, ""}});
    chat(AgentKind::antigravity, "pending");
    addPending({AgentKind::antigravity, "pending"});
    chat(AgentKind::antigravity, "ended", EventKind::sessionEnded);
    chat(AgentKind::antigravity, "by-you");
    store.markEndedByYou({AgentKind::antigravity, "by-you"}, clock.now(), std::nullopt, std::nullopt);
    chat(AgentKind::antigravity, "old", EventKind::working, 3600);
    bool asked = false;
    // Would report "c" as waiting if it were called; the flag shows whether the poller got as far
    // as asking.
    poller.setCursorWaitingChats([&] {
        asked = true;
        return std::set<std::string>{"c"};
    });
    chat(AgentKind::cursor, "c", EventKind::sessionEnded);

    // Three rounds at 2.0 apart are more than the two sightings an announcement needs, so silence
    // here is not just a matter of too little time.
    for (int i = 0; i < 3; ++i) {
        pollAntigravity(2.0);
        pollCursor(0);
    }
    EXPECT_TRUE(alertsSoFar().empty());
    EXPECT_FALSE(asked);  // no Cursor candidate: the logs are not read
    // This status comes from the request added above, not from the poller, which raised no alert.
    EXPECT_EQ(stored(AgentKind::antigravity, "pending").status, SessionStatus::needsPermission);
    // The chat had been quiet for 3600 when the polling began, so its waiting step is passed over
    // and its status stays as it was.
    EXPECT_EQ(stored(AgentKind::antigravity, "old").status, SessionStatus::working);
}

TEST_F(QuestionPollerTest, CursorTranscriptIsScannedAgainOnlyWhenItChanges) {
    fs::path transcript = home / "t.jsonl";
    writeTextFile(transcript, R"({"role":"assistant","message":{"content":[{"type":"tool_use","name":"AskQuestion","input":{"question":"Q?"}}]}})" "\n");
    // Kept so that the file can be given the same time again after it is rewritten.
    auto written = fs::last_write_time(transcript);
    CallGate owner;
    ASSERT_TRUE(poller.cursorQuestion(transcript.string(), owner));
    // Same time, new content: the remembered answer stands.
    writeTextFile(transcript, R"({"type":"turn_ended"})" "\n");
    fs::last_write_time(transcript, written);
    EXPECT_TRUE(poller.cursorQuestion(transcript.string(), owner));
    // Sets the time a full second on, so that it differs even where file times are coarse. The new
    // content is then read, and the turn's end means there is no open question.
    fs::last_write_time(transcript, written + std::chrono::seconds(1));
    EXPECT_FALSE(poller.cursorQuestion(transcript.string(), owner));
}

}  // namespace
}  // namespace quillaro
