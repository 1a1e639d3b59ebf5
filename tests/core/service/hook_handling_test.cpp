// The service's answer to one hook call, path by path.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "core/records/antigravity_steps.h"
#include "service_fixture.h"
#include "support/json_literal.h"

namespace quillaro::testing {
namespace {

class HookHandling : public ServiceTest {};

TEST_F(HookHandling, UnknownAgentsGetTheSilentAnswerAndLeaveNoTrace) {
    for (const char* agent : {"claude ", "Claude", "gemini", ""}) {
        EXPECT_EQ(call(agent, "Stop", R"({"session_id":"s1","hook_event_name":"Stop"})"), HookOutput::silent());
    }
    for (AgentKind agent : kAllAgents) EXPECT_FALSE(service->lastEventDate(agent));
    EXPECT_TRUE(service->store().snapshot().empty());
    EXPECT_EQ(updates, 0);
}

TEST_F(HookHandling, ClaudeCallsWithCursorsMarkerAreAnsweredSafelyAndNotCounted) {
    EXPECT_EQ(call("claude", "Stop", R"({"session_id":"s1","hook_event_name":"Stop","cursor_version":null})"),
              HookOutput::silent());
    EXPECT_FALSE(service->lastEventDate(AgentKind::claude));
    EXPECT_TRUE(service->store().snapshot().empty());
}

TEST_F(HookHandling, UnreadableCallsOfInstalledEventsMarkTheHooksForReconnecting) {
    const char* unreadable = R"({"hook_event_name":"PreToolUse"})";  // no session id
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(call("cursor", "preToolUse", R"({"hook_event_name":"preToolUse"})").stdoutText,
                  R"({"permission":"ask"})");
        EXPECT_EQ(updates, i);
        EXPECT_EQ(service->needsUpdate(AgentKind::cursor), i == 3);
    }
    // An event the system does not install is not counted.
    call("claude", "NotOurs", unreadable);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(service->needsUpdate(AgentKind::claude));
    EXPECT_TRUE(service->lastEventDate(AgentKind::claude));

    // One readable call resets the count and says so.
    call("cursor", "afterAgentResponse", R"({"conversation_id":"c1","hook_event_name":"afterAgentResponse"})");
    EXPECT_FALSE(service->needsUpdate(AgentKind::cursor));
    EXPECT_GE(updates, 5);  // the reset, then the store change
}

TEST_F(HookHandling, ChangeNoticesNameTheChatsTheyAreAbout) {
    std::mutex noticesMutex;
    std::vector<QuillaroService::Change> notices;
    service->setOnChange([&](const QuillaroService::Change& change) {
        std::lock_guard lock(noticesMutex);
        notices.push_back(change);
    });
    auto taken = [&] {
        std::lock_guard lock(noticesMutex);
        return std::exchange(notices, {});
    };
    const SessionKey key{AgentKind::claude, "s1"};
    call("claude", "PostToolUse",
         R"({"session_id":"s1","cwd":"/home/u/p","hook_event_name":"PostToolUse","tool_name":"Bash",)"
         R"("tool_input":{"command":"make","description":"Build"},"tool_response":{"stdout":"","stderr":""}})");
    auto afterCall = taken();
    ASSERT_FALSE(afterCall.empty());
    for (const auto& notice : afterCall) EXPECT_EQ(notice, (QuillaroService::Change{{key}, false}));

    // The service ending a chat by itself says which, once.
    service->endSession(key, "Claude Code was closed");
    EXPECT_EQ(taken(), (std::vector<QuillaroService::Change>{{{key}, false}}));

    // A change outside the chats names none.
    call("cursor", "preToolUse", R"({"hook_event_name":"preToolUse"})");
    EXPECT_EQ(taken(), (std::vector<QuillaroService::Change>{{{}, true}}));

    // The notices without what they are about take the callback's place.
    service->setOnUpdate([this] { ++updates; });
    service->endSession({AgentKind::claude, "s2"}, "gone");
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(updates, 1);
}

// A call answered at once answers before it updates the chat, so the agent
// never waits on the store or on whoever is told of the change; the chat's
// next call still does its work after the first has done its own.
TEST_F(HookHandling, PlainCallsAnswerBeforeTheChatIsUpdatedAndKeepTheirOrder) {
    std::mutex gateMutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> changes{0};
    // The first change told holds its call up until the gate opens.
    service->setOnChange([&](const QuillaroService::Change&) {
        if (++changes > 1) return;
        std::unique_lock lock(gateMutex);
        opened.wait(lock, [&] { return open; });
    });
    const SessionKey key{AgentKind::claude, "s1"};
    auto tool = callInBackground(hookRequest(
        "claude", "PostToolUse",
        R"({"session_id":"s1","cwd":"/home/u/p","hook_event_name":"PostToolUse","tool_name":"Bash",)"
        R"("tool_input":{"command":"make","description":"Build"},"tool_response":{"stdout":"","stderr":""}})"));
    auto answer = Wire::readLine(tool.connection->helperEnd(), 10);
    EXPECT_TRUE(answer) << "the answer waited for the chat's update";

    auto next = callInBackground(hookRequest(
        "claude", "PostToolUse",
        R"({"session_id":"s1","cwd":"/home/u/p","hook_event_name":"PostToolUse","tool_name":"Bash",)"
        R"("tool_input":{"command":"make test","description":"Test"},"tool_response":{"stdout":"","stderr":""}})"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        std::lock_guard lock(gateMutex);
        open = true;
    }
    opened.notify_all();
    const HookOutput returned = tool.answer.get();
    if (answer) {
        EXPECT_EQ(Wire::decodeResponse(*answer), (HookResponse{returned}));
    }
    next.answer.get();
    auto source = service->contextSource(key);
    ASSERT_TRUE(source);
    std::vector<std::string> recorded;
    for (const ActivityRecord& record : source->observed) recorded.push_back(record.text);
    EXPECT_EQ(recorded, (std::vector<std::string>{"Run make", "Run make test"}));
}

TEST_F(HookHandling, TheAgentsOwnBackgroundRunsAreDroppedForGood) {
    const char* start = R"({"session_id":"bg","hook_event_name":"SessionStart","cwd":"/home/u/p"})";
    call("codex", "SessionStart", start);
    ASSERT_TRUE(service->store().session(SessionKey{AgentKind::codex, "bg"}));
    const size_t records = service->activity().recent(10, std::nullopt).size();

    // Codex working in "/" is its own run: the chat goes and nothing is held.
    EXPECT_EQ(call("codex", "PermissionRequest",
                   R"({"session_id":"bg","hook_event_name":"PermissionRequest","cwd":"/","tool_name":"Bash",)"
                   R"("tool_input":{"command":"rm -rf x"}})"),
              HookOutput::silent());
    EXPECT_FALSE(service->store().session(SessionKey{AgentKind::codex, "bg"}));
    // Every later call of that chat takes the same path, whatever its folder.
    call("codex", "SessionStart", start);
    EXPECT_TRUE(service->store().snapshot().empty());
    EXPECT_TRUE(service->pendingRequests().empty());
    EXPECT_EQ(service->activity().recent(10, std::nullopt).size(), records);
}

TEST_F(HookHandling, ReadOnlyCommandsAreAllowedSilently) {
    // Only in a folder that exists: the files there are looked at too.
    const std::filesystem::path project = home / "proj";
    std::filesystem::create_directories(project);
    // With the agent's PATH, which finds ls outside the project.
    auto request = hookRequest("cursor", "beforeShellExecution",
                               R"({"conversation_id":"c1","hook_event_name":"beforeShellExecution","command":"ls -la",)"
                               R"("workspace_roots":[")" + project.string() + R"("]})");
    request.environment = {{"PATH", "/usr/bin:/bin"}};
    auto answer = call(request);
    EXPECT_EQ(answer.stdoutText, R"({"permission":"allow"})");
    auto chat = service->store().session(SessionKey{AgentKind::cursor, "c1"});
    EXPECT_EQ(chat->status, SessionStatus::working);
    EXPECT_EQ(chat->currentAction, "Run ls -la");
    EXPECT_TRUE(chat->pending.empty());
    EXPECT_TRUE(alertsSoFar().empty());
    auto records = service->activity().recent(10, std::nullopt);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, TimelineKind::tool);
    EXPECT_EQ(records[0].text, "Allowed (read-only): Run ls -la");
    EXPECT_EQ(records[0].project, "proj");
}

TEST_F(HookHandling, ReplyRequestsGoThroughWhenPausedOrNotWatched) {
    const char* stop = R"({"session_id":"s1","hook_event_name":"Stop","last_assistant_message":"Done."})";
    auto unwatched = hookRequest("claude", "Stop", stop);
    unwatched.noHold = true;
    EXPECT_EQ(call(unwatched), HookOutput::silent());

    service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });
    EXPECT_EQ(call("claude", "Stop", stop), HookOutput::silent());

    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert.kind, Alert::Kind::finished);
        EXPECT_EQ(alert.title, "Finished");
        EXPECT_EQ(alert.detail, "Done.");
        EXPECT_FALSE(alert.requestId);
    }
    EXPECT_TRUE(service->pendingRequests().empty());
    EXPECT_EQ(service->store().session(SessionKey{AgentKind::claude, "s1"})->status, SessionStatus::finished);
}

TEST_F(HookHandling, OnlyQuestionNoticesAndErrorsRaiseAlerts) {
    call("claude", "Notification",
         R"({"session_id":"s1","hook_event_name":"Notification","message":"Claude needs your input"})");
    call("claude", "PreToolUse",
         R"({"session_id":"s1","hook_event_name":"PreToolUse","tool_name":"AskUserQuestion",)"
         R"("tool_input":{"questions":[{"question":"Which one?","options":[{"label":"A"},{"label":"B"}]}]}})");
    call("cursor", "stop", R"({"conversation_id":"c1","hook_event_name":"stop","status":"error"})");
    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].kind, Alert::Kind::waitingReply);
    EXPECT_TRUE(alerts[0].informational);
    EXPECT_FALSE(alerts[0].turnEnded);
    EXPECT_EQ(alerts[0].title, "Claude Code is asking you a question");
    EXPECT_EQ(alerts[1].kind, Alert::Kind::error);
    EXPECT_EQ(alerts[1].title, "The agent hit an error");
    EXPECT_EQ(alerts[1].key, (SessionKey{AgentKind::cursor, "c1"}));
}

TEST_F(HookHandling, SessionEndReleasesTheChatsHeldCallsFirst) {
    auto held = callInBackground(hookRequest("claude", "PermissionRequest",
                                             R"({"session_id":"s1","hook_event_name":"PermissionRequest",)"
                                             R"("tool_name":"Bash","tool_input":{"command":"make"}})"));
    waitForPending();
    call("claude", "SessionEnd", R"({"session_id":"s1","hook_event_name":"SessionEnd","reason":"exit"})");
    EXPECT_EQ(held.answer.get(), HookOutput::silent());
    auto chat = service->store().session(SessionKey{AgentKind::claude, "s1"});
    EXPECT_EQ(chat->status, SessionStatus::ended);
    EXPECT_EQ(chat->timeline.back().text(), "Session ended");
    // A permission released by an end raises no "Finished".
    for (const auto& alert : alertsSoFar()) EXPECT_NE(alert.kind, Alert::Kind::finished);
}

TEST_F(HookHandling, AntigravityFinishedTurnShowsTheChatsLastMessage) {
    service->store().apply(
        serviceEvent(SessionKey{AgentKind::antigravity, "g1"}, EventKind::message, clock.now(), std::nullopt,
                     "Here is the plan."));
    service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });
    EXPECT_EQ(call("antigravity", "Stop", R"({"conversationId":"g1"})").stdoutText, R"({"decision":"stop"})");
    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, Alert::Kind::finished);
    EXPECT_EQ(alerts[0].detail, "Here is the plan.");
}

// An alert reaches the owner bounded in bytes: a finished turn whose last
// message is one letter with a million accents.
TEST_F(HookHandling, AnAlertIsBoundedInBytes) {
    service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });
    std::string huge = "a";
    for (int i = 0; i < 1'000'000; ++i) huge += "\xcc\x81";
    call("claude", "Stop", R"({"session_id":"s1","hook_event_name":"Stop","last_assistant_message":")" + huge + "\"}");
    auto alerts = alertsSoFar();
    ASSERT_FALSE(alerts.empty());
    ASSERT_TRUE(alerts.back().detail);
    EXPECT_LE(alerts.back().detail->size(), SessionStore::textByteLimit);
    EXPECT_GT(alerts.back().detail->size(), 0u);
}

// Each agent's real prompt event, as chat `id`'s, with the prompt given.
std::string promptPayload(const std::string& agent, const std::string& id, const std::string& prompt) {
    JSONValue payload = jsonLiteral(readTextFile(std::filesystem::path(QV_FIXTURES_DIR) / "agents" / agent /
                                                 "UserPromptSubmit.json"));
    payload.set("session_id", JSONValue::string(id));
    payload.set("prompt", JSONValue::string(prompt));
    return payload.compact();
}

// A chat is named by its first prompt at once, as its transcript would name
// it later: on one line, clipped; an agent's own tagged insertion names nothing.
TEST_F(HookHandling, TheFirstPromptNamesTheChat) {
    for (const std::string agent : {"claude", "codex"}) {
        const SessionKey key{*fromRaw<AgentKind>(agent), "t1"};
        auto title = [&] { return service->store().session(key)->title; };
        call(agent, "UserPromptSubmit", promptPayload(agent, "t1", "<command-name>/clear</command-name>"));
        EXPECT_EQ(title(), std::nullopt) << agent;
        call(agent, "UserPromptSubmit", promptPayload(agent, "t1", "Fix the login bug\nand add a test"));
        EXPECT_EQ(title(), "Fix the login bug and add a test") << agent;
        call(agent, "UserPromptSubmit", promptPayload(agent, "t1", "Now the docs"));
        EXPECT_EQ(title(), "Fix the login bug and add a test") << agent;

        const SessionKey other{*fromRaw<AgentKind>(agent), "t2"};
        call(agent, "UserPromptSubmit", promptPayload(agent, "t2", std::string(100, 'w')));
        EXPECT_EQ(service->store().session(other)->title, std::string(79, 'w') + "\u2026") << agent;
    }
}

TEST_F(HookHandling, ChatsEndedHereIgnoreEverythingButANewStartOrPrompt) {
    const SessionKey key{AgentKind::claude, "s1"};
    call("claude", "UserPromptSubmit", R"({"session_id":"s1","hook_event_name":"UserPromptSubmit","prompt":"hi"})");
    service->store().markEndedByYou(key, clock.now(), std::nullopt, std::nullopt);
    auto before = service->store().session(key);
    auto recordsBefore = service->activity().recent(100, std::nullopt).size();

    EXPECT_EQ(call("claude", "Stop", R"({"session_id":"s1","hook_event_name":"Stop"})"), HookOutput::silent());
    EXPECT_EQ(service->store().session(key), before);
    EXPECT_EQ(service->activity().recent(100, std::nullopt).size(), recordsBefore);
    EXPECT_TRUE(alertsSoFar().empty());
    EXPECT_TRUE(service->pendingRequests().empty());

    clock.advance(5);
    call("claude", "UserPromptSubmit", R"({"session_id":"s1","hook_event_name":"UserPromptSubmit","prompt":"again"})");
    auto chat = service->store().session(key);
    EXPECT_FALSE(chat->endedByYouAt);
    EXPECT_EQ(chat->status, SessionStatus::working);
}

// Taken out of the lists by the user, a chat is not made again by what its
// agent sends afterwards (the end of its session above all), only by a new
// start or a new prompt.
TEST_F(HookHandling, ARemovedChatStaysOutUntilANewStartOrPrompt) {
    const SessionKey key{AgentKind::claude, "s1"};
    service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });  // a Stop that comes back is not held
    auto payload = [](const std::string& event) {
        return R"({"session_id":"s1","hook_event_name":")" + event + R"(","prompt":"again","source":"resume"})";
    };
    for (const std::string start : {"UserPromptSubmit", "SessionStart"}) {
        call("claude", "UserPromptSubmit", payload("UserPromptSubmit"));
        service->removeSession(key);
        for (const std::string later : {"Stop", "Notification", "SessionEnd"}) {
            EXPECT_EQ(call("claude", later, payload(later)), HookOutput::silent()) << later;
            EXPECT_FALSE(service->store().session(key)) << later;
        }
        EXPECT_TRUE(service->pendingRequests().empty());
        call("claude", start, payload(start));
        EXPECT_TRUE(service->store().session(key)) << start;
    }
}

TEST_F(HookHandling, AChatEndedHereComesBackWhenTheUserWritesInTheAgent) {
    const SessionKey key{AgentKind::cursor, "c1"};
    const auto transcript = home.path() / "c1.jsonl";
    auto userLine = [](const std::string& text) {
        return R"({"role":"user","message":{"content":[{"type":"text","text":")" + text + R"("}]}})" "\n";
    };
    writeTextFile(transcript, userLine("first"));
    const std::string stop = R"({"conversation_id":"c1","hook_event_name":"stop","status":"completed",)"
                             R"("transcript_path":")" + transcript.string() + R"("})";
    service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });
    call("cursor", "stop", stop);
    service->store().markEndedByYou(key, clock.now(), 1, std::vector<std::string>{"Go on, please."});
    auto endedStatus = service->store().session(key)->status;

    // Only the system's own reply is new: still ended here, and that line is
    // not looked at again. The transcript is read behind the call.
    writeTextFile(transcript, userLine("first") + userLine("go on please"));
    call("cursor", "stop", stop);
    service->waitForQueuedWork();
    EXPECT_TRUE(service->store().session(key)->endedByYouAt);
    EXPECT_EQ(service->store().session(key)->userMessagesAtEnd, 2);

    // The user wrote in Cursor itself, but the transcript was read less than 1.5 s ago.
    writeTextFile(transcript, userLine("first") + userLine("go on please") + userLine("what about tests?"));
    clock.advance(1);
    call("cursor", "stop", stop);
    service->waitForQueuedWork();
    EXPECT_TRUE(service->store().session(key)->endedByYouAt);

    // The call that finds the new message is decided on it: Cursor sends no
    // prompt, so this first end of a turn is held for a reply.
    service->settings().update([](QuillaroSettings& s) { s.gating.paused = false; });
    clock.advance(1);
    auto held = callInBackground(hookRequest("cursor", "stop", stop));
    const auto pending = waitForPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].request.kind, PendingKind::reply);
    auto chat = service->store().session(key);
    EXPECT_FALSE(chat->endedByYouAt);
    EXPECT_EQ(chat->status, SessionStatus::waitingReply);
    EXPECT_EQ(endedStatus, SessionStatus::finished);
    EXPECT_EQ(chat->timeline.at(1).text(), "Finished the turn");
    EXPECT_EQ(chat->lastActivityAt, clock.now());
    ASSERT_TRUE(service->letStop(key));
    held.answer.get();
}

TEST_F(HookHandling, HostAndAgentProcessAreNoted) {
    auto request = hookRequest("claude", "SessionStart", R"({"session_id":"s1","hook_event_name":"SessionStart"})");
    request.host = "org.gnome.Terminal";
    request.agentPid = static_cast<int32_t>(::getpid());
    call(request);
    auto chat = service->store().session(SessionKey{AgentKind::claude, "s1"});
    EXPECT_EQ(chat->hostApp, "org.gnome.Terminal");
    EXPECT_EQ(chat->agentPid, ::getpid());
}

// How many threads of this process carry the name.
int threadsNamed(const std::string& name) {
    int count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return -1;
    while (const dirent* entry = ::readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name) ++count;
    }
    ::closedir(tasks);
    return count;
}

// A read of one chat's files that never ends (its transcript on a hung
// network mount) holds up that chat's later reads only: another chat's calls
// take in their steps before their events as ever. However many chats' reads
// stick, and however often they call, a few threads wait on them.
TEST_F(HookHandling, AStuckReadHoldsUpItsOwnChatOnly) {
    std::mutex lock;
    std::condition_variable released;
    bool mountBack = false;
    std::atomic<int> stuck{0};
    makeService([&](const std::string& path, std::optional<int64_t> after) {
        if (path.starts_with("/hung/")) {
            ++stuck;
            std::unique_lock waiting(lock);
            released.wait(waiting, [&] { return mountBack; });
            return std::vector<AntigravityStep>{};
        }
        return AntigravityTranscript::steps(path, after);
    });
    const std::filesystem::path steps = home.path() / "steps.jsonl";
    writeTextFile(steps, R"({"step_index":1,"type":"USER_INPUT","content":"<USER_REQUEST>add a test</USER_REQUEST>"})" "\n"
                         R"({"step_index":2,"type":"PLANNER_RESPONSE","content":"Added one."})" "\n");
    auto invocation = [](const std::string& chat, const std::string& transcript) {
        return hookRequest("antigravity", "PreInvocation",
                           R"({"conversationId":")" + chat + R"(","transcriptPath":")" + transcript + R"("})");
    };
    std::vector<HeldCall> waiting;
    // Whatever fails, the mount comes back before the service stops.
    struct Unstick {
        std::function<void()> now;
        ~Unstick() { now(); }
    } unstick{[&] {
        {
            std::lock_guard mount(lock);
            mountBack = true;
        }
        released.notify_all();
        for (HeldCall& call : waiting) call.answer.wait();
        service.reset();  // before what its reads use here goes
    }};

    waiting.push_back(callInBackground(invocation("hung-0", "/hung/0.jsonl")));
    ASSERT_TRUE(eventually([&] { return stuck == 1; }));
    for (int i = 0; i < 5; ++i) call(invocation("hung-0", "/hung/0.jsonl"));
    call(invocation("free", steps.string()));
    // Read within the call itself, not behind it once the stuck read ends.
    EXPECT_EQ(service->store().session(SessionKey{AgentKind::antigravity, "free"})->title, "add a test");
    service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });
    call(hookRequest("antigravity", "Stop", R"({"conversationId":"free","transcriptPath":")" + steps.string() + R"("})"));
    ASSERT_FALSE(alertsSoFar().empty());
    EXPECT_EQ(alertsSoFar().back().detail, "Added one.");

    for (int chat = 1; chat <= 20; ++chat) {
        const std::string id = std::to_string(chat);
        waiting.push_back(callInBackground(invocation("hung-" + id, "/hung/" + id + ".jsonl")));
    }
    EXPECT_TRUE(eventually([&] { return stuck == int(ChatReads::kThreads); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(stuck, int(ChatReads::kThreads));
    EXPECT_LE(threadsNamed("quillaro.reads"), int(ChatReads::kThreads));
}

// A stop while a read of one chat's files never ends (its mount hung for
// good): the stop waits a moment for it, not for ever; it folds the chats
// into sessions.json alone and lets go of the folder's claim, and the read,
// ending once the service went, touches nothing of it.
TEST_F(HookHandling, AStopNeverWaitsOnAStuckRead) {
    struct Mount {
        std::promise<void> back;
        std::shared_future<void> isBack = back.get_future().share();
        std::once_flag once;
        std::atomic<int> stuck{0};
        std::atomic<int> returned{0};
        void comeBack() {
            std::call_once(once, [this] { back.set_value(); });
        }
    };
    auto mount = std::make_shared<Mount>();
    makeService([mount](const std::string& path, std::optional<int64_t>) {
        if (path.starts_with("/hung/")) {
            ++mount->stuck;
            mount->isBack.wait();
            ++mount->returned;
        }
        return std::vector<AntigravityStep>{};
    });
    ASSERT_TRUE(service->start().ok());
    // Whatever fails, the mount comes back before the test goes.
    struct Unstick {
        std::shared_ptr<Mount> mount;
        ~Unstick() { mount->comeBack(); }
    } unstick{mount};

    call(hookRequest("antigravity", "PreInvocation", R"({"conversationId":"hung","transcriptPath":"/hung/0.jsonl"})"));
    ASSERT_TRUE(eventually([&] { return mount->stuck == 1; }));
    call("claude", "UserPromptSubmit", R"({"session_id":"free","hook_event_name":"UserPromptSubmit","prompt":"hi"})");
    const QuillaroPaths paths(home.path());
    const auto journal = paths.appSupport() / "sessions.journal";
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(journal); }));

    auto stopping = std::async(std::launch::async, [this] { service->stop(); });
    const bool stoppedInTime = stopping.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(stoppedInTime) << "the stop waits on the read";
    if (!stoppedInTime) mount->comeBack();
    stopping.wait();
    EXPECT_TRUE(StateFolderClaim::take(paths).ok()) << "the claim is held still";
    EXPECT_FALSE(std::filesystem::exists(journal));
    const std::string saved = readTextFile(paths.sessionsFile());
    EXPECT_NE(saved.find(R"("id":"free")"), std::string::npos);
    EXPECT_NE(saved.find(R"("id":"hung")"), std::string::npos);

    service.reset();
    mount->comeBack();
    EXPECT_TRUE(eventually([&] { return mount->returned == 1; }));
}

}  // namespace
}  // namespace quillaro::testing
