// The user's actions on chats: replies, new chats, stops, ends and erasing,
// with stand-in agent tools and real agent processes that record signals.
#include "core/service/chat_actions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <future>

#include "core/base/child_process.h"
#include "core/service/process_watcher.h"
#include "core/service/service_event.h"
#include "stand_in_agents.h"
#include "tests/core/service/service_fixture.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

// Written in full because the expected command line of a continued chat repeats this id after
// --resume.
constexpr const char* kClaudeId = "3f2b8c1e-5a7d-4e2f-9b1c-0d6e8f4a2b7c";
constexpr const char* kCodexId = "0199a213-81c0-7800-8aa1-bbab2a035a53";
const SessionKey kClaude{AgentKind::claude, kClaudeId};
const SessionKey kCodex{AgentKind::codex, kCodexId};

// A real process under an agent's name that records each SIGINT and SIGTERM
// it gets and stays alive until SIGTERM (or `endOnInterrupt`).
class AgentProcess {
public:
    // Returns once the script is ready for signals: it creates the log after setting both traps,
    // so waiting for that file means an early SIGINT cannot kill the shell unrecorded.
    AgentProcess(const fs::path& folder, AgentKind agent, std::vector<std::string> arguments = {},
                 bool endOnInterrupt = false)
        : log_(folder / ("signals-" + std::to_string(++count_))) {
        // The file name is the agent's command name, so the process can be recognised as that
        // agent. The numbered folder keeps two processes of one agent apart; count_ was already
        // raised in the initialiser of log_, so script and log share a number.
        const fs::path script = folder / std::to_string(count_) / std::string(cliName(agent));
        // A shell runs a trap after its current foreground command ends, so the short sleep bounds
        // how long a signal waits before it is logged. Without endOnInterrupt the INT trap returns
        // to the loop and the process lives on.
        writeTextFile(script, "#!/bin/sh\n"
                              "log='" + log_.string() + "'\n"
                              "trap 'echo INT >> \"$log\"" + (endOnInterrupt ? "; exit 0" : "") + "' INT\n"
                              "trap 'echo TERM >> \"$log\"; exit 0' TERM\n"
                              ": > \"$log\"\n"
                              "while :; do sleep 0.05; done\n");
        fs::permissions(script, fs::perms::owner_all);
        ChildProcessSpec spec;
        spec.executable = script;
        spec.arguments = std::move(arguments);
        spec.output = ChildProcessSpec::Output::discard;
        // The exit callback holds its own reference to the promise, so the promise outlives this
        // object if the destructor's wait returns while set_value is still finishing.
        auto pid = startChild(spec, [ended = ended_](ChildExit) { ended->set_value(); });
        EXPECT_TRUE(pid.ok());
        pid_ = pid.ok() ? *pid : 0;
        EXPECT_TRUE(eventually([&] { return fs::exists(log_); }));
        // A promise gives out its future once; sharing it lets hasEnded() poll and the destructor
        // wait on the same result.
        finished_ = ended_->get_future().share();
    }
    // SIGKILL cannot be trapped, and the negative id addresses the whole process group, so a
    // running sleep goes with its shell. The wait that follows keeps the object until the exit has
    // been reported.
    ~AgentProcess() {
        // Once reaped, its id may belong to someone else.
        if (!hasEnded()) ::kill(-pid_, SIGKILL);
        finished_.wait();
    }

    int32_t pid() const { return pid_; }
    // The signals received so far, in order.
    std::vector<std::string> signalNames() const {
        // Reads the log afresh on every call. A signal is logged some time after it was sent, so a
        // test that expects one polls with eventually() first.
        std::vector<std::string> names;
        std::istringstream lines(readTextFile(log_));
        for (std::string line; std::getline(lines, line);) names.push_back(line);
        return names;
    }
    // A wait of zero seconds polls without blocking.
    bool hasEnded() const { return finished_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    static inline int count_ = 0;
    fs::path log_;
    int32_t pid_ = 0;
    std::shared_ptr<std::promise<void>> ended_ = std::make_shared<std::promise<void>>();
    std::shared_future<void> finished_;
};

// Builds ChatActions over a real store, broker, log and persistence, with a manual clock and
// replaceable agent tools. Tests set up chats with chat() and hold(), act through `actions`, then
// look at the store, the broker's answers and the signals received.
class ChatActionsTest : public ::testing::Test {
protected:
    // The body runs after the members declared below are initialised, so build() can hand out
    // references to them.
    ChatActionsTest() {
        agents.installSignedIn();
        build();
    }

    // Can be called again within a test to swap the source of process information. The store and
    // broker stay, so chats set up before the call are still there after it.
    void build(const AgentProcesses& agentProcesses = SystemAgentProcesses::shared()) {
        // The queue goes while the actions that may have put work on it still exist. The
        // destructor of ChatActions therefore runs with its queue already gone.
        queue.reset();
        actions.reset();
        queue = std::make_unique<SerialQueue>("test.work");
        // The values are matched by position, so their order must follow the declaration of Parts.
        // One serial queue fills both queue places, which lets a single sync() wait for the work
        // of both.
        ChatActions::Parts parts{store,
                                 [this](const UUID& id, const Decision& decision) { return broker.resolve(id, decision); },
                                 activity,
                                 persistence,
                                 clock,
                                 *queue,
                                 *queue,
                                 reads,
                                 [this] { ++activityErased; },
                                 [this](const SessionKey& key, const std::string& reason) {
                                     // Ends pass through the real watcher, which resolves requests
                                     // in the same broker, so a hook held by hold() is released as
                                     // part of the end.
                                     watcher.endSession(key, reason);
                                 },
                                 [this] { ++forgotten; }};
        actions = std::make_unique<ChatActions>(std::move(parts), agents.continuer(), agentProcesses);
    }
    // Members are destroyed in reverse order, which would take `reads` first. Resetting here makes
    // the queue and the actions go while `reads` and the stores still exist.
    ~ChatActionsTest() override {
        queue.reset();
        actions.reset();
    }

    // A chat as its hook calls left it.
    Session chat(const SessionKey& key, EventKind kind, std::optional<int32_t> pid = std::nullopt,
                 std::optional<std::string> transcript = std::nullopt) {
        // Feeds the store directly, past ChatActions, so that the action under test is the first
        // one the chat sees.
        AgentEvent event = serviceEvent(key, kind, clock.now(), "hook");
        event.hookEvent = "Hook";
        event.projectPath = project.path().string();
        event.transcriptPath = std::move(transcript);
        store.apply(event);
        if (pid) store.setAgentPid(*pid, key);
        return *store.session(key);
    }

    // A hook held in the broker as the service holds one: its request is
    // pending in the chat while a thread waits for the answer.
    struct Held {
        // The future comes from std::async, so destroying it blocks until the waiting thread
        // returns. A test that leaves a hook held must resolve it, or its end waits for the
        // broker's timeout.
        PendingRequest request;
        std::future<DecisionBroker::Result> result;
    };
    // With `waiting` false the request is listed in the chat but no thread waits for it, as after
    // a hook that has gone. Otherwise it returns once the broker reports the waiter, so an action
    // that follows at once finds a hook to answer.
    Held hold(const SessionKey& key, PendingKind kind, bool waiting = true) {
        Held held;
        held.request = {UUID::random(), kind, "Finished", std::nullopt, clock.now(), clock.now() + 60};
        store.addPending(held.request, key);
        if (waiting) {
            // The id is copied into the thread's lambda because `held` itself is handed back to
            // the caller.
            UUID id = held.request.id;
            held.result = std::async(std::launch::async, [this, id] { return broker.wait(id, 30, [] { return false; }); });
            EXPECT_TRUE(eventually([&] { return broker.isWaiting(id); }));
        }
        return held;
    }

    // Moves the clock on and lets the delayed checks due by then run.
    void runDelayedChecks(double seconds) {
        // The empty sync() returns after the work already on the serial queue has run, so the
        // effects of the due checks can be examined straight away.
        clock.advance(seconds);
        queue->sync([] {});
    }

    StandInAgents agents;
    TempDir project{"qv-project"};
    TempDir state{"qv-state"};
    TempDir processes{"qv-agent-processes"};
    // Time stands still between calls to advance(), so tests can compare times exactly and step
    // over delays of several seconds without sleeping.
    ManualClock clock;
    SessionStore store{clock};
    DecisionBroker broker;
    ActivityLog activity{state / "activity.jsonl", 100};
    SessionPersistence persistence{state / "sessions.json"};
    std::atomic<int> activityErased{0};
    std::atomic<int> forgotten{0};
    // Shares the store, broker and clock with the actions, so an end made through it shows in the
    // same chats.
    ProcessWatcher watcher{
        store, [this](const UUID& id, const Decision& decision) { return broker.resolve(id, decision); }, clock};
    FakeAgentProcesses fakeProcesses;
    std::unique_ptr<ChatActions> actions;
    std::unique_ptr<SerialQueue> queue;
    ChatReads reads{"test.reads"};
};

// --- replies ---

TEST_F(ChatActionsTest, AReplyToAHeldHookIsDeliveredTrimmed) {
    chat(kClaude, EventKind::turnFinished);
    Held held = hold(kClaude, PendingKind::reply);
    EXPECT_EQ(actions->reply(kClaude, " \n fix the tests too\n\t"), ReplyResult::sent());
    EXPECT_EQ(held.result.get(), DecisionBroker::Result::decided(Decision::reply("fix the tests too")));
    EXPECT_FALSE(agents.lastCall(AgentKind::claude, "run"));
}

// Covers the refusals: the result names the reason, and after all the cases no agent tool has been
// run.
TEST_F(ChatActionsTest, RepliesThatSendNothing) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string text;
        ReplyResult expected;
    };
    const Case cases[] = {
        {"white space only", [&] { chat(kClaude, EventKind::turnFinished); }, " \n\t", ReplyResult::cannotContinue("Nothing to send.")},
        {"unknown chat", [] {}, "hello", ReplyResult::cannotContinue("That chat isn't known to Quillaro any more.")},
        {"working", [&] { chat(kClaude, EventKind::working); }, "hello", ReplyResult::busy()},
        // The hook has gone, but its request is still listed.
        {"held hook gone", [&] { chat(kClaude, EventKind::turnFinished); hold(kClaude, PendingKind::reply, false); },
         "hello", ReplyResult::busy()},
        {"not signed in",
         [&] {
             // The changed sign-in answer is not set back by the loop, so this case stands last; a
             // later one would also find the agent signed out.
             chat(kClaude, EventKind::turnFinished);
             agents.respond(AgentKind::claude, "status", R"({"loggedIn": false})");
         },
         "hello", ReplyResult::cannotContinue(SessionContinuer::notSignedIn(AgentKind::claude))},
    };
    for (const auto& c : cases) {
        // Starts each case without the chat. The "unknown chat" case relies on this, as its own
        // setup does nothing.
        store.remove(kClaude);
        c.setUp();
        EXPECT_EQ(actions->reply(kClaude, c.text), c.expected) << c.name;
    }
    EXPECT_FALSE(agents.lastCall(AgentKind::claude, "run"));
}

// A typed "yes" must not count as consent: the reply is refused as busy and the permission request
// keeps waiting for a real decision.
TEST_F(ChatActionsTest, AReplyLeavesAWaitingPermissionAlone) {
    chat(kClaude, EventKind::permissionRequested);
    Held held = hold(kClaude, PendingKind::permission);
    EXPECT_EQ(actions->reply(kClaude, "yes"), ReplyResult::busy());
    EXPECT_TRUE(broker.isWaiting(held.request.id));
    // Releases the waiting thread; otherwise the future in `held` would block the end of the test
    // until the 30 second wait ran out.
    broker.resolve(held.request.id, Decision::allow());
}

TEST_F(ChatActionsTest, AFinishedChatIsContinuedByTheAgentsTool) {
    chat(kClaude, EventKind::turnFinished);
    std::promise<void> ran;
    // The reply is in the chat at once, before the tool has done anything.
    EXPECT_EQ(actions->reply(kClaude, "  -rf is not what I meant  "), ReplyResult::continuing());
    // Read without polling, since the status and the timeline entry must be in place when reply()
    // returns.
    auto replied = store.session(kClaude);
    EXPECT_EQ(replied->status, SessionStatus::working);
    EXPECT_EQ(replied->timeline.back().kind, TimelineKind::reply);
    EXPECT_EQ(replied->timeline.back().detail(), "-rf is not what I meant");

    ASSERT_TRUE(eventually([&] { return agents.lastCall(AgentKind::claude, "run").has_value(); }));
    auto call = agents.lastCall(AgentKind::claude, "run");
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"-p", "--resume", kClaudeId, "--", "-rf is not what I meant"}));
    // The path is made canonical because a process reports its working folder with symbolic links
    // resolved, and the temporary folder may be reached through one.
    EXPECT_EQ(call->workingFolder, fs::canonical(project.path()).string());
    EXPECT_EQ(call->noHold, "1");
}

TEST_F(ChatActionsTest, AFailedContinuationLeavesANoticeAfterTheReply) {
    // Exit status 1 makes the run a failure, and its error output becomes the notice's detail
    // without the final newline.
    agents.respond(AgentKind::claude, "run", "", "Error: session not found\n", 1);
    chat(kClaude, EventKind::turnFinished);
    EXPECT_EQ(actions->reply(kClaude, "go on"), ReplyResult::continuing());
    // reply() has already answered "continuing" by now. The failure arrives later and shows as the
    // chat going from working back to idle.
    ASSERT_TRUE(eventually([&] { return store.session(kClaude)->status == SessionStatus::idle; }));
    auto failed = store.session(kClaude);
    // Must stop the test when it fails: the index below subtracts 2 from an unsigned size, which
    // would wrap round for a shorter timeline.
    ASSERT_GE(failed->timeline.size(), 2u);
    const auto& reply = failed->timeline[failed->timeline.size() - 2];
    const auto& notice = failed->timeline.back();
    EXPECT_EQ(reply.kind, TimelineKind::reply);
    EXPECT_EQ(notice.text(), "Couldn't continue this chat");
    EXPECT_EQ(notice.detail(), "Error: session not found");
    EXPECT_EQ(failed->projectPath, project.path().string());
}

// A chat may be open in its own process or in the desktop application; either one blocks the
// reply. With neither, the same chat is continued.
TEST_F(ChatActionsTest, ACodexChatHeldByAnotherCodexProgramIsNotContinued) {
    const auto stillOpen = ReplyResult::cannotContinue(SessionContinuer::stillOpen(AgentKind::codex));
    {
        // The inner scope ends this process before the next step, which needs a chat with no known
        // process.
        AgentProcess codex(processes.path(), AgentKind::codex);
        chat(kCodex, EventKind::turnFinished, codex.pid());
        EXPECT_EQ(actions->reply(kCodex, "hello"), stillOpen);
    }
    // No process known, but the desktop application runs.
    store.remove(kCodex);
    chat(kCodex, EventKind::turnFinished);
    fakeProcesses.setCodexAppRunning(true);
    // Puts the fake in place of the system's process list, so the answer doesn't depend on what
    // runs on the machine.
    build(fakeProcesses);
    EXPECT_EQ(actions->reply(kCodex, "hello"), stillOpen);
    EXPECT_FALSE(agents.lastCall(AgentKind::codex, "run"));
    EXPECT_TRUE(fakeProcesses.signalsSent().empty());

    build();
    EXPECT_EQ(actions->reply(kCodex, "hello"), ReplyResult::continuing());
}

TEST_F(ChatActionsTest, StartingAChat) {
    // The blank message is refused before any tool runs, so the error callback fails the test if
    // it is called.
    EXPECT_EQ(actions->startChat(AgentKind::codex, project.path().string(), " \n", [](auto&) { FAIL(); }),
              SessionContinuer::Outcome::unavailable("Type the first message."));
    EXPECT_FALSE(agents.lastCall(AgentKind::codex, "run"));

    agents.respond(AgentKind::codex, "run", "", "boom\n", 2);
    // Blocks the test until the tool's failure is reported. started() says no more than that the
    // run began; exit status 2 and "boom" come later through the callback.
    std::promise<std::string> failed;
    EXPECT_EQ(actions->startChat(AgentKind::codex, project.path().string(), " write a README ",
                                 [&](const std::string& error) { failed.set_value(error); }),
              SessionContinuer::Outcome::started());
    EXPECT_EQ(failed.get_future().get(), "boom");
    auto call = agents.lastCall(AgentKind::codex, "run");
    ASSERT_TRUE(call);
    // A new chat has no id to resume, so the command holds just the options, the separator and the
    // trimmed message.
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"exec", "--skip-git-repo-check", "--", "write a README"}));
    // Nothing is recorded until the new chat's hooks arrive.
    EXPECT_TRUE(store.snapshot().empty());
}

// --- stop and end ---

TEST_F(ChatActionsTest, StopsThatSendNoSignal) {
    // One live process serves several cases. Its stream-json arguments mark it as a server run,
    // and it would log a signal sent by mistake in any case that uses its id.
    AgentProcess server(processes.path(), AgentKind::claude, {"--output-format", "stream-json"});
    struct Case {
        const char* name;
        SessionKey key;
        std::optional<int32_t> pid;
        StopResult expected;
    };
    const Case cases[] = {
        {"cursor", {AgentKind::cursor, "c1"}, server.pid(), StopResult::notSupported},
        {"antigravity", {AgentKind::antigravity, "a1"}, server.pid(), StopResult::notSupported},
        {"no process known", kClaude, std::nullopt, StopResult::noProcess},
        {"not the agent", kClaude, ::getpid(), StopResult::noProcess},
        {"a server run", kClaude, server.pid(), StopResult::notSupported},
    };
    for (const auto& c : cases) {
        store.remove(c.key);
        chat(c.key, EventKind::working, c.pid);
        EXPECT_EQ(actions->stopSession(c.key), c.expected) << c.name;
        // A refused stop must leave the chat as it was, still working, rather than note an end
        // that did not happen.
        EXPECT_EQ(store.session(c.key)->status, SessionStatus::working) << c.name;
    }
    EXPECT_EQ(actions->stopSession({AgentKind::claude, "not-in-store"}), StopResult::noProcess);
    // Runs what the stops may have queued before the log is checked.
    runDelayedChecks(0);
    EXPECT_TRUE(server.signalNames().empty());
}

// Two agents are stopped alike and then differ: the Claude chat stays idle and gets SIGINT alone,
// while the Codex chat works again before the re-check and gets SIGTERM as well.
TEST_F(ChatActionsTest, AStopInterruptsAndTerminatesOnlyAnAgentThatWorksAgain) {
    const SessionKey again{AgentKind::claude, "0c9e9c7e-1d2b-4c58-a4f0-3f1f5b7f2e10"};
    AgentProcess quiet(processes.path(), AgentKind::claude);
    AgentProcess busy(processes.path(), AgentKind::codex);
    chat(kClaude, EventKind::working, quiet.pid());
    chat(kCodex, EventKind::permissionRequested, busy.pid());
    // Two requests are held on one chat to show that a stop denies the permission but leaves the
    // reply hook waiting in the broker, although the chat's pending list is emptied.
    Held permission = hold(kCodex, PendingKind::permission);
    Held reply = hold(kCodex, PendingKind::reply);

    EXPECT_EQ(actions->stopSession(kClaude), StopResult::stopped);
    EXPECT_EQ(actions->stopSession(kCodex), StopResult::stopped);
    // The held permission is denied; the turn's end is noted.
    EXPECT_EQ(permission.result.get(),
              DecisionBroker::Result::decided(Decision::deny("Stopped from Quillaro.")));
    for (const auto& key : {kClaude, kCodex}) {
        auto stopped = store.session(key);
        EXPECT_EQ(stopped->status, SessionStatus::idle);
        EXPECT_TRUE(stopped->pending.empty());
        EXPECT_EQ(stopped->timeline.back().text(), "Stopped from Quillaro");
    }
    EXPECT_TRUE(broker.isWaiting(reply.request.id));
    // Both interrupts must be logged before the clock moves. Otherwise SIGTERM could reach the
    // busy process before its INT was recorded, and the order checked below would be uncertain.
    ASSERT_TRUE(eventually([&] { return quiet.signalNames().size() == 1 && busy.signalNames().size() == 1; }));

    // The Codex chat gets a new prompt and works again before the re-check.
    runDelayedChecks(1);
    // Sets the chat to working again one second after the stop. The next step advances the
    // remaining delay, so the re-check falls due exactly at stopRecheckDelay and finds it working.
    chat(kCodex, EventKind::userPrompt);
    runDelayedChecks(ChatActions::stopRecheckDelay - 1);
    ASSERT_TRUE(eventually([&] { return busy.hasEnded(); }));
    EXPECT_EQ(busy.signalNames(), (std::vector<std::string>{"INT", "TERM"}));
    EXPECT_EQ(quiet.signalNames(), (std::vector<std::string>{"INT"}));
    // The process is alive but its chat is idle, so being alive is not enough for a stop to
    // terminate it.
    EXPECT_FALSE(quiet.hasEnded());
    // Lets the reply's waiting thread finish so that the end of the test does not block on it.
    broker.resolve(reply.request.id, Decision::letStop());
}

// An end goes further than a stop: the held reply hook is let go, the chat is marked ended, and a
// process that survives the interrupt is terminated at the re-check without having to work again.
TEST_F(ChatActionsTest, EndingAChatWhoseAgentRunsClosesIt) {
    AgentProcess claude(processes.path(), AgentKind::claude);
    chat(kClaude, EventKind::turnFinished, claude.pid());
    Held held = hold(kClaude, PendingKind::reply);
    // Replies sent from here 11 and 9 minutes before the end.
    clock.advance(-660);
    store.logReply(kClaude, "eleven minutes ago");
    clock.advance(120);
    store.logReply(kClaude, "nine minutes ago");
    // The three steps add up to zero: -660 + 120 + 540. The end thus happens at the time the chat
    // was made, with replies logged 660 and 540 seconds earlier.
    clock.advance(540);

    EXPECT_EQ(actions->endChat(kClaude), EndResult::endedAndClosed);
    EXPECT_EQ(held.result.get(), DecisionBroker::Result::decided(Decision::letStop()));
    auto ended = store.session(kClaude);
    EXPECT_EQ(ended->status, SessionStatus::ended);
    EXPECT_EQ(ended->timeline.back().detail(), "Ended from Quillaro");
    EXPECT_EQ(ended->endedByYouAt, clock.now());
    // The chat was made without a transcript, so there are no user messages to count and the field
    // stays empty rather than 0.
    EXPECT_EQ(ended->userMessagesAtEnd, std::nullopt);
    // The reply from 540 seconds before is kept and the one from 660 is left out, so the window's
    // limit lies between the two.
    EXPECT_EQ(ended->sentBeforeEnd, (std::vector<std::string>{"nine minutes ago"}));

    // Still running when the clock reaches the re-check: terminated then, not before.
    ASSERT_TRUE(eventually([&] { return claude.signalNames().size() == 1; }));
    // Stops 0.1 seconds short of the re-check to show that the process is spared until then; the
    // next step completes the delay.
    runDelayedChecks(ChatActions::endRecheckDelay - 0.1);
    EXPECT_FALSE(claude.hasEnded());
    runDelayedChecks(0.1);
    ASSERT_TRUE(eventually([&] { return claude.hasEnded(); }));
    EXPECT_EQ(claude.signalNames(), (std::vector<std::string>{"INT", "TERM"}));
}

// The same process serves first the Cursor chat and then the Codex chat. The single INT at the end
// therefore also shows that ending the Cursor chat sent it nothing.
TEST_F(ChatActionsTest, EndingWithoutAProcessToCloseEndsItHereOnly) {
    AgentProcess leavesOnInterrupt(processes.path(), AgentKind::codex, {}, true);
    const fs::path transcript = project / "cursor.jsonl";
    // Two of the three lines are from the user, which gives the count of 2 expected below.
    writeTextFile(transcript, R"({"role":"user","text":"one"})" "\n"
                              R"({"role":"assistant","text":"ok"})" "\n"
                              R"({"role":"user","text":"two"})" "\n");
    const SessionKey cursor{AgentKind::cursor, "c1"};
    chat(cursor, EventKind::working, leavesOnInterrupt.pid(), transcript.string());
    EXPECT_EQ(actions->endChat(cursor), EndResult::endedHereOnly);
    // The transcript is counted by a queued read after endChat() has returned, so the count can be
    // checked only once the reads are done.
    reads.waitForQueued();
    auto ended = store.session(cursor);
    EXPECT_EQ(ended->status, SessionStatus::ended);
    EXPECT_EQ(ended->timeline.back().detail(), "Ended in Quillaro");
    EXPECT_EQ(ended->userMessagesAtEnd, 2);
    // An empty list, not an absent one: the end was made here, but no replies had been sent from
    // here.
    EXPECT_EQ(ended->sentBeforeEnd, std::vector<std::string>{});

    // Ending a chat the store does not hold still succeeds and leaves an ended entry for it.
    EXPECT_EQ(actions->endChat({AgentKind::claude, "gone"}), EndResult::endedHereOnly);
    EXPECT_EQ(store.session({AgentKind::claude, "gone"})->status, SessionStatus::ended);

    // An agent that leaves at the interrupt gets nothing more.
    chat(kCodex, EventKind::working, leavesOnInterrupt.pid());
    EXPECT_EQ(actions->endChat(kCodex), EndResult::endedAndClosed);
    ASSERT_TRUE(eventually([&] { return leavesOnInterrupt.hasEnded(); }));
    // The process is gone by the re-check, so no SIGTERM follows although the full delay has
    // passed.
    runDelayedChecks(ChatActions::endRecheckDelay);
    EXPECT_EQ(leavesOnInterrupt.signalNames(), std::vector<std::string>{"INT"});
}

// --- erasing ---

TEST_F(ChatActionsTest, EraseAllLeavesFilesAndMemoryEmpty) {
    chat(kClaude, EventKind::turnFinished);
    chat(kCodex, EventKind::working);
    Held held = hold(kClaude, PendingKind::reply);
    // Gives the log a text that the checks below can search for in the file.
    for (int i = 0; i < 5; ++i)
        activity.append({UUID::random(), clock.now(), AgentKind::claude, kClaudeId, std::nullopt, TimelineKind::shell,
                         "ran ls", std::nullopt});
    // A save under way on the work queue with the chats as they were: it
    // must not land after the erase. It lasts until the erase has emptied the
    // chats and, for an erase that would save beside the queue, until that
    // empty list is written; an erase that waits for it writes nothing
    // meanwhile, so that second wait ends at its bound, for want of an event.
    std::promise<void> saving;
    queue->async([&] {
        auto before = store.snapshot();
        // Signals after the snapshot is taken, so the erase cannot start before the old chats are
        // in the pending save's hands.
        saving.set_value();
        EXPECT_TRUE(eventually([&] { return store.snapshot().empty(); }));
        eventually([&] { return readTextFile(state / "sessions.json") == "[]"; }, 0.3);
        // Writes the old chats back on purpose. The file ends as "[]" only if the erase writes its
        // empty list after this save.
        persistence.save(before);
    });
    saving.get_future().wait();

    actions->eraseAllHistory();
    EXPECT_EQ(held.result.get(), DecisionBroker::Result::decided(Decision::letStop()));
    EXPECT_TRUE(store.snapshot().empty());
    EXPECT_TRUE(activity.recent(100).empty());
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(activityErased, 1);
    EXPECT_EQ(readTextFile(state / "sessions.json"), "[]");
    EXPECT_EQ(readTextFile(state / "activity.jsonl").find("ran ls"), std::string::npos);

    // The activity log's delayed write, when it comes, writes nothing back.
    activity.flush();
    // Waits for any save still queued before the files are read a second time.
    queue->sync([] {});
    EXPECT_EQ(readTextFile(state / "sessions.json"), "[]");
    EXPECT_EQ(readTextFile(state / "activity.jsonl").find("ran ls"), std::string::npos);
    // Fresh objects read the files from the start, so entries kept only in the first objects'
    // memory cannot affect the result.
    EXPECT_TRUE(ActivityLog(state / "activity.jsonl", 100).recent(100).empty());
    EXPECT_TRUE(SessionPersistence(state / "sessions.json").load().empty());
}

// --- through the session service, with real held hook calls ---

constexpr std::string_view kStop =
    R"({"session_id":"s1","hook_event_name":"Stop","cwd":"/home/u/proj","last_assistant_message":"All done."})";
// Adjacent literals are joined into one JSON text. Its session id differs from that of the Stop
// call, so the two hooks belong to separate chats.
constexpr std::string_view kPermission =
    R"({"session_id":"s2","hook_event_name":"PermissionRequest","cwd":"/home/u/proj",)"
    R"("tool_name":"Bash","tool_input":{"command":"rm -rf build"}})";
// Must match the session_id in kStop, since that is how these tests find the chat the hook call
// created.
const SessionKey kHeldChat{AgentKind::claude, "s1"};

// Adds nothing to the service fixture; it gives these tests a suite name of their own.
class ServiceChatActions : public ServiceTest {};

// Follows a reply from the service to the hook's printed answer. The call runs in the background
// because it does not return until answered, and waitForPending() makes sure it is held before the
// reply is sent.
TEST_F(ServiceChatActions, AReplyAnswersTheHeldStopHook) {
    auto held = callInBackground(hookRequest("claude", "Stop", kStop));
    waitForPending();
    EXPECT_EQ(service->reply(kHeldChat, "\n  Run the tests.  \n"), ReplyResult::sent());
    // The Stop hook is answered with "block", which keeps the agent going with the reason as its
    // next instruction. The prefix belongs to that answer; the timeline keeps the user's trimmed
    // words alone.
    EXPECT_EQ(held.answer.get().stdoutText,
              R"({"decision":"block","reason":"Message from the user, sent via Quillaro: Run the tests."})");
    EXPECT_EQ(service->store().session(kHeldChat)->timeline.back().detail(), "Run the tests.");
}

TEST_F(ServiceChatActions, EndingAChatReleasesItsHeldHook) {
    auto held = callInBackground(hookRequest("claude", "Stop", kStop));
    waitForPending();
    EXPECT_EQ(service->endChat(kHeldChat), EndResult::endedHereOnly);
    // The hook returns without a decision, so the agent is free to stop.
    EXPECT_EQ(held.answer.get(), HookOutput::silent());
    auto ended = service->store().session(kHeldChat);
    EXPECT_EQ(ended->status, SessionStatus::ended);
    EXPECT_TRUE(ended->endedByYouAt);
}

TEST_F(ServiceChatActions, EraseAllReleasesHeldHooksAndLeavesNothingToComeBack) {
    auto reply = callInBackground(hookRequest("claude", "Stop", kStop));
    auto permission = callInBackground(hookRequest("claude", "PermissionRequest", kPermission));
    // Both calls must be held before the erase, or one arriving later would create a chat again
    // and upset the checks for emptiness.
    waitForPending(2);
    ASSERT_FALSE(service->activity().recent(10).empty());

    service->eraseAllHistory();
    EXPECT_EQ(reply.answer.get(), HookOutput::silent());
    // Being released by an erase must not grant the permission, so "allow" may not appear anywhere
    // in the answer.
    EXPECT_EQ(permission.answer.get().stdoutText.find("allow"), std::string::npos);
    EXPECT_TRUE(service->store().snapshot().empty());
    EXPECT_TRUE(service->activity().recent(10).empty());

    // Past the delayed saves of the sessions and the activity history.
    const auto state = service->paths().appSupport();
    // The saves are delayed, so a stale one could land after the erase. Both waits let them happen
    // before the files are read.
    service->waitForQueuedWork(QuillaroService::saveDelay);
    service->activity().waitForDelayedWrites();
    EXPECT_EQ(readTextFile(state / "sessions.json"), "[]");
    EXPECT_EQ(readTextFile(state / "activity.jsonl").find("s1"), std::string::npos);
    // Checked again after the stop, in case stopping the service writes the sessions once more.
    service->stop();
    EXPECT_EQ(readTextFile(state / "sessions.json"), "[]");
    // A newly made service must start with no chats and no activity, which shows that nothing is
    // restored after a restart.
    makeService();
    EXPECT_TRUE(service->store().snapshot().empty());
    EXPECT_TRUE(service->activity().recent(10).empty());
}

}  // namespace
}  // namespace quillaro::testing
