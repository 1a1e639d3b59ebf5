/*
 * Checks when a chat is ended because its agent has gone, and what ending a chat does. Chats are
 * put into the fixture's store, some with a process id, and checkProcesses then compares them with
 * a fake process table or with a real child started here. An ending shows as a store change, an
 * ended status and a last timeline entry. The last test calls endSession directly while two
 * threads wait in the broker, and both have to be let go.
 */
#include "core/service/process_watcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <future>
#include <map>

#include "core/hook/decision_broker.h"
#include "core/service/process_probe.h"
#include "tests/core/service/watch_fixture.h"

extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;

class ProcessWatcherTest : public testing::WatchTest {
protected:
    // The lambda captures the fixture, so a watcher must not outlive it. Each test builds its
    // watcher as a local, which ends first.
    ProcessWatcher::Resolve resolver() {
        return [this](const UUID& id, const Decision& decision) { return broker.resolve(id, decision); };
    }

    DecisionBroker broker;
};

TEST_F(ProcessWatcherTest, EndsChatsWhoseProcessOrEditorHasGone) {
    // Process 100 is Claude Code, process 200 has gone; Cursor's editor has
    // gone and Antigravity's runs.
    FakeAgentProcesses processes;
    processes.start(100, AgentKind::claude);
    processes.setEditorRunning(AgentKind::cursor, false);
    processes.setEditorRunning(AgentKind::antigravity, true);
    ProcessWatcher watcher(store, resolver(), clock, processes);

    // The Cursor rows mark the limit: with the editor gone, a quiet time of 10 ends the chat and
    // 9.5 does not. "no-pid" stays however long it has been quiet, as there is no process to look
    // up for it.
    struct Case {
        AgentKind agent;
        std::string id;
        std::optional<int32_t> pid;
        double quietFor;
        bool ends;
    } cases[] = {
        {AgentKind::claude, "alive", 100, 0, false},
        {AgentKind::codex, "gone", 200, 0, true},
        {AgentKind::claude, "no-pid", std::nullopt, 100000, false},
        {AgentKind::cursor, "quiet", 200, 10, true},
        {AgentKind::cursor, "recent", std::nullopt, 9.5, false},
        {AgentKind::antigravity, "editor-runs", 200, 100, false},
    };
    for (const auto& c : cases) {
        chat(c.agent, c.id, EventKind::working, c.quietFor);
        if (c.pid) store.setAgentPid(*c.pid, {c.agent, c.id});
    }
    // An ended chat is left alone, however dead its process.
    chat(AgentKind::claude, "ended", EventKind::sessionEnded);
    store.setAgentPid(200, {AgentKind::claude, "ended"});

    const std::vector<SessionKey> ended{{AgentKind::codex, "gone"}, {AgentKind::cursor, "quiet"}};
    // One change for each of the two ended chats, and none for the four that stay or for the one
    // that had ended before.
    EXPECT_EQ(changesDuring([&] { watcher.checkProcesses(); }), ended);
    for (const auto& c : cases) {
        Session s = stored(c.agent, c.id);
        EXPECT_EQ(s.status == SessionStatus::ended, c.ends) << c.id;
        if (c.ends) {
            EXPECT_EQ(s.timeline.back().detail(), std::string(displayName(c.agent)) + " was closed");
        }
    }
    // The editor agents' process ids are never looked at.
    const auto asked = processes.processesAskedAbout();
    for (const auto& [pid, agent] : asked) EXPECT_TRUE(agent == AgentKind::claude || agent == AgentKind::codex);
    // Just 100 for "alive" and 200 for "gone".
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ProcessWatcherTest, NoticesAWatchedChildThatExits) {
    // A short sleep under Claude Code's name.
    fs::path program = home / "claude";
    fs::copy_file("/bin/sleep", program);
    std::string name = "claude", seconds = "0.3";
    char* argv[] = {name.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

    chat(AgentKind::claude, "s1");
    store.setAgentPid(pid, {AgentKind::claude, "s1"});
    // No process source is passed here, unlike in the test above, because this one is about a real
    // child.
    ProcessWatcher watcher(store, resolver(), clock);
    // The exec may not have happened yet; once it has, the process is the agent.
    ASSERT_TRUE(testing::eventually([&] { return ProcessProbe::isRunning(pid, AgentKind::claude); }, 5));
    watcher.checkProcesses();
    EXPECT_NE(stored(AgentKind::claude, "s1").status, SessionStatus::ended);

    // Waits for the sleep to finish and also reaps it. Until then the exited child would remain as
    // a zombie, and its id would still be in the process table for the next check to find.
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    watcher.checkProcesses();
    Session ended = stored(AgentKind::claude, "s1");
    EXPECT_EQ(ended.status, SessionStatus::ended);
    EXPECT_EQ(ended.timeline.back().detail(), "Claude Code was closed");
}

TEST_F(ProcessWatcherTest, EndingReleasesEveryHeldRequestWithLetStop) {
    ProcessWatcher watcher(store, resolver(), clock);
    SessionKey key{AgentKind::claude, "held"};
    chat(key.agent, key.id);
    PendingRequest permission = addPending(key, PendingKind::permission);
    PendingRequest reply = addPending(key, PendingKind::reply);
    auto waitOn = [&](const UUID& id) {
        // The async policy matters: a deferred task would not start before get(), so the check
        // below that both requests are waiting could never succeed.
        return std::async(std::launch::async, [&, id] { return broker.wait(id, 30, [] { return false; }); });
    };
    auto first = waitOn(permission.id);
    auto second = waitOn(reply.id);
    // Both threads must be inside the broker before the session ends; otherwise the test would not
    // show that a request already being waited on is released.
    ASSERT_TRUE(testing::eventually([&] { return broker.isWaiting(permission.id) && broker.isWaiting(reply.id); }));

    // Two requests are settled, yet the ending is reported as a single change of the chat.
    EXPECT_EQ(changesDuring([&] { watcher.endSession(key, "Ended from Quillaro"); }), std::vector<SessionKey>{key});
    EXPECT_EQ(first.get(), DecisionBroker::Result::decided(Decision::letStop()));
    EXPECT_EQ(second.get(), DecisionBroker::Result::decided(Decision::letStop()));
    Session ended = stored(key.agent, key.id);
    EXPECT_EQ(ended.status, SessionStatus::ended);
    EXPECT_TRUE(ended.pending.empty());
    EXPECT_EQ(ended.timeline.back().detail(), "Ended from Quillaro");
}

}  // namespace
}  // namespace quillaro
