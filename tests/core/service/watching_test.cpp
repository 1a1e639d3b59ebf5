// The watchers and pollers on the running service's timers, over a home
// folder of the test's own.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "core/records/file_slice.h"
#include "tests/core/service/service_fixture.h"
#include "tests/core/service/step_database.h"

// POSIX leaves this declaration to the program; the spawned child gets the environment through it.
extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using testing::writeTextFile;

// Runs a real service whose home is a temporary folder. HOME is process-wide, so it is changed
// before the service is built and put back once the service is gone.
class WatchingTest : public ::testing::Test {
protected:
    WatchingTest() {
        // The agents' files are looked for in the user's home folder.
        if (const char* old = std::getenv("HOME")) savedHome_ = old;
        ::setenv("HOME", home.path().c_str(), 1);
        service = std::make_unique<QuillaroService>(QuillaroPaths(home.path()));
        service->setOnAlert([this](const Alert& alert) {
            // Alerts may arrive while a test is polling alerts(), so both sides take the lock.
            std::lock_guard lock(mutex_);
            alerts_.push_back(alert);
        });
    }
    ~WatchingTest() override {
        // The service has to go first. Its alert callback uses mutex_ and alerts_, which are
        // declared after it and would otherwise be destroyed before it. It also must not outlive
        // the changed HOME.
        service.reset();
        // A HOME that was not set at the start is removed again, not left as an empty value.
        if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
        else ::unsetenv("HOME");
    }

    // Puts the event straight into the store, with no hook request, and expects it to be accepted:
    // the result is dereferenced unchecked.
    Session working(AgentKind agent, const std::string& id, Date at, std::optional<std::string> transcript = std::nullopt) {
        AgentEvent event = testing::serviceEvent(agent, id, EventKind::working, at);
        event.transcriptPath = std::move(transcript);
        return *service->store().apply(event);
    }
    Session stored(AgentKind agent, const std::string& id) { return *service->store().session({agent, id}); }
    std::vector<Alert> alerts() {
        std::lock_guard lock(mutex_);
        return alerts_;
    }

    // Declared before the service, so the folder is still there while the service shuts down.
    testing::TempDir home;
    std::unique_ptr<QuillaroService> service;

private:
    std::optional<std::string> savedHome_;
    std::mutex mutex_;
    std::vector<Alert> alerts_;
};

TEST_F(WatchingTest, TimersEndGoneAgentsAndNoticeStoppedTurnsAndWaitingSteps) {
    // An agent process that has already exited.
    std::string name = "claude";
    // The child runs /bin/true but has "claude" as its first argument, the name it shows as a
    // process.
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ), 0);
    // Waiting for the child also reaps it. Without this it would stay in the process table as a
    // zombie and its pid would still seem to exist.
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    const Date now = SystemClock::shared().now();
    working(AgentKind::claude, "gone", now);
    service->store().setAgentPid(pid, {AgentKind::claude, "gone"});

    // A turn stopped in Claude Code after its last hook.
    fs::path transcript = home / "claude.jsonl";
    // The hook is dated five seconds back and the transcript is written now, so the stop is later
    // than the last hook and counts.
    working(AgentKind::claude, "turn", now - 5, transcript.string());
    writeTextFile(transcript, R"({"type":"user","message":{"content":[{"text":"[Request interrupted by user]"}]}})" "\n");

    // An Antigravity step waiting in its window.
    testing::writeStepDatabase(home.path(), "antigravity-ide", "ag", {{2, 9, ""}});
    working(AgentKind::antigravity, "ag", now);

    ASSERT_TRUE(service->start().ok());
    EXPECT_EQ(stored(AgentKind::claude, "gone").status, SessionStatus::ended);  // checked at start
    // This depends on a timer and a queued read, so the test polls for up to five seconds instead
    // of checking once.
    EXPECT_TRUE(eventually([&] { return stored(AgentKind::claude, "turn").interruptedAt.has_value(); }, 5));
    EXPECT_EQ(stored(AgentKind::claude, "turn").timeline.back().text(), "Stopped in Claude Code");
    EXPECT_TRUE(eventually([&] { return !alerts().empty(); }, 8));
    EXPECT_EQ(alerts()[0].title, "Antigravity is waiting for your OK");
    EXPECT_EQ(stored(AgentKind::antigravity, "ag").status, SessionStatus::needsPermission);
    service->stop();
}

TEST_F(WatchingTest, AntigravityHooksTakeInPromptsAndAnswersFromTheStepRecords) {
    fs::path steps = home / "steps.jsonl";
    writeTextFile(steps, R"({"step_index":1,"type":"USER_INPUT","content":"<USER_REQUEST>add a test</USER_REQUEST>"})" "\n"
                         R"({"step_index":2,"type":"PLANNER_RESPONSE","content":"Added one."})" "\n");
    // The path goes into the JSON as it is, which works as long as it has no quotes or
    // backslashes.
    const std::string payload =
        R"({"conversationId":"c1","workspacePaths":["/work/app"],"transcriptPath":")" + steps.string() + R"("})";
    testing::FakeConnection connection;
    service->handle(testing::hookRequest("antigravity", "PreInvocation", payload), connection.probe());
    // The step records are read in queued work after handle() returns, so the store is complete
    // only after this wait.
    service->waitForQueuedWork();
    Session chat = stored(AgentKind::antigravity, "c1");
    // The title is the user's text without the USER_REQUEST tags around it.
    EXPECT_EQ(chat.title, "add a test");
    EXPECT_EQ(chat.transcriptStep, 1);  // the answer may still grow

    // Stop ends the turn, so the answer is final: step 2, held back after the first hook, is now
    // taken in and transcriptStep moves from 1 to 2.
    HookRequest stop = testing::hookRequest("antigravity", "Stop", payload);
    stop.noHold = true;
    service->handle(stop, connection.probe());
    service->waitForQueuedWork();
    EXPECT_EQ(stored(AgentKind::antigravity, "c1").lastMessage, "Added one.");
    EXPECT_EQ(stored(AgentKind::antigravity, "c1").timeline.back().detail(), "Added one.");
    EXPECT_EQ(stored(AgentKind::antigravity, "c1").transcriptStep, 2);
}

}  // namespace
}  // namespace quillaro
