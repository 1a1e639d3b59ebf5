// End to end: the real quillaro-hook as a child process talks to a started
// service over the real socket, as an agent's hook would.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "helper_fixture.h"
#include "support/agent_sample.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

constexpr std::string_view kPermission =
    R"({"session_id":"e2e-1","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)"
    R"("transcript_path":"/nonexistent/e2e-1.jsonl","tool_name":"Bash",)"
    R"("tool_input":{"command":"npm run build","description":"Build the shop"}})";
const SessionKey kChat{AgentKind::claude, "e2e-1"};

class HookRoundTrip : public HelperTest {
protected:
    std::vector<std::string> timelineTexts() {
        std::vector<std::string> texts;
        auto chat = service->store().session(kChat);
        if (chat)
            for (const auto& item : chat->timeline) texts.emplace_back(item.text());
        return texts;
    }
};

TEST_F(HookRoundTrip, PermissionHeldAndAllowed) {
    auto run = hook("claude", "PermissionRequest", std::string(kPermission));
    PendingRequest request = waitForPending()[0].request;
    EXPECT_EQ(request.title, "Run npm run build");
    // The agent's description stays beside the command, never in it.
    EXPECT_EQ(request.detail, "npm run build");
    EXPECT_EQ(request.description, "Build the shop");
    // The alert is raised on the helper's connection just after the request is
    // held; a failed check must still answer the helper, or it waits for ever.
    EXPECT_TRUE(eventually([&] { return !alertsSoFar().empty(); }));
    auto alerts = alertsSoFar();
    EXPECT_EQ(alerts.size(), 1u);
    if (!alerts.empty()) {
        EXPECT_EQ(alerts[0].requestId, request.id);
    }
    EXPECT_TRUE(service->answerPermission(kChat, true));
    HookRun answer = run.get();
    EXPECT_EQ(answer.out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(timelineTexts(), (std::vector<std::string>{"Asked: Run npm run build", "You allowed: Run npm run build"}));
}

TEST_F(HookRoundTrip, PermissionHeldAndDenied) {
    auto run = hook("claude", "PermissionRequest", std::string(kPermission));
    waitForPending();
    EXPECT_TRUE(service->answerPermission(kChat, false, "Not on main."));
    HookRun answer = run.get();
    EXPECT_EQ(answer.out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":"
              "{\"behavior\":\"deny\",\"message\":\"Not on main.\"}}}\n");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_EQ(timelineTexts(), (std::vector<std::string>{"Asked: Run npm run build", "You denied: Run npm run build"}));
}

TEST_F(HookRoundTrip, StopHeldAndAnsweredWithAReply) {
    auto run = hook("claude", "Stop",
                    R"({"session_id":"e2e-1","hook_event_name":"Stop","last_assistant_message":"Built it."})");
    PendingRequest request = waitForPending()[0].request;
    EXPECT_EQ(request.kind, PendingKind::reply);
    EXPECT_TRUE(service->answerRequest(request.id, Decision::reply("Now deploy it.")));
    HookRun answer = run.get();
    EXPECT_EQ(answer.out,
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Now deploy it.\"}\n");
    EXPECT_EQ(timelineTexts(),
              (std::vector<std::string>{"Finished the turn", "Waiting for your reply", "You replied"}));
}

TEST_F(HookRoundTrip, HelperKilledDuringAHold) {
    std::shared_ptr<ChildProcess> child;
    auto run = hook("claude", "PermissionRequest", std::string(kPermission), &child);
    waitForPending();
    child->signal(SIGKILL);
    run.get();
    for (int i = 0; i < 5000 && !service->pendingRequests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(service->pendingRequests().empty());
    EXPECT_EQ(timelineTexts().back(), "Claude Code stopped waiting for an answer");
    // As after Escape at the agent's own dialog: the chat waits for the user.
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::idle);
}

// The user allows at once after the helper went: its hang-up is seen only
// now and then while the request waits, but the answer is never taken as
// given, in the record or to the one who gave it.
TEST_F(HookRoundTrip, AnAllowJustAfterTheHelperWentIsRefusedAndRecordedAsSuch) {
    std::shared_ptr<ChildProcess> child;
    auto run = hook("claude", "PermissionRequest", std::string(kPermission), &child);
    waitForPending();
    child->signal(SIGKILL);
    run.get();  // the helper has gone, and with it its end of the connection
    EXPECT_FALSE(service->answerPermission(kChat, true)) << "acknowledged an answer nobody got";
    EXPECT_TRUE(eventually([&] { return service->pendingRequests().empty(); }));
    EXPECT_EQ(timelineTexts(),
              (std::vector<std::string>{"Asked: Run npm run build", "Claude Code stopped waiting for an answer"}));
}

// The real Claude Code payload `file` of chat kChat running `command`, with
// its tool-use id replaced (or none, as a permission request has).
std::string claudeSample(const std::string& file, const std::string& command, std::optional<std::string> useId) {
    JSONValue payload = agentSample("claude", file, kChat.id, command);
    if (useId) payload.set("tool_use_id", JSONValue::string(*useId));
    return payload.compact();
}

// Claude Code's permission request names no tool-use id. It asks about a
// call announced before it: another call of the same command, run beside it
// without asking, goes on without answering it.
TEST_F(HookRoundTrip, AHeldRequestIsLetGoOnlyByTheCallItAsksAbout) {
    auto sample = [](const std::string& file, std::optional<std::string> useId) {
        return claudeSample(file, "npm run build", std::move(useId));
    };
    EXPECT_EQ(hook("claude", "PreToolUse", sample("PreToolUse.json", "toolu_beside")).get().exitCode, 0);
    EXPECT_EQ(hook("claude", "PreToolUse", sample("PreToolUse.json", "toolu_asked")).get().exitCode, 0);
    auto asked = hook("claude", "PermissionRequest", sample("PermissionRequest.json", std::nullopt));
    waitForPending();

    // The call beside it ran: its end has been taken in once its helper is answered.
    EXPECT_EQ(hook("claude", "PostToolUse", sample("PostToolUse.json", "toolu_beside")).get().exitCode, 0);
    EXPECT_EQ(service->pendingRequests().size(), 1u) << "let go by another call";
    EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

    // The call asked about ran: it was answered in Claude Code itself.
    EXPECT_EQ(hook("claude", "PostToolUse", sample("PostToolUse.json", "toolu_asked")).get().exitCode, 0);
    EXPECT_EQ(asked.get().out, "");
    EXPECT_TRUE(service->pendingRequests().empty());
    const auto texts = timelineTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Answered in Claude Code"), texts.end());
}

// Two sub-agents run the same command at once: two calls announced, then two
// permission requests alike but for the time they come. Each waits for its
// own answer, from the user or from Claude Code's own dialog (its call then
// runs), whichever of the two calls runs first.
TEST_F(HookRoundTrip, TwoCallsOfOneCommandEachWaitForTheirOwnAnswer) {
    const std::string command = "echo hello >> out.txt";
    const std::string allowed =
        "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n";
    // What happens once both wait: the user allows request 0 or 1 (in the
    // order they came), or a call runs; then how many still wait.
    struct Step {
        int allow = -1;
        const char* ran = nullptr;
        size_t waiting = 0;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string printed[2];
    } cases[] = {
        {"the user allows each, then its call runs",
         {{.allow = 0, .waiting = 1}, {.ran = "toolu_A", .waiting = 1}, {.allow = 1}, {.ran = "toolu_B"}},
         {allowed, allowed}},
        {"the call that runs after the first allow is the other one",
         {{.allow = 0, .waiting = 1}, {.ran = "toolu_B", .waiting = 1}, {.allow = 1}, {.ran = "toolu_A"}},
         {allowed, allowed}},
        {"Claude Code's dialog answers the second",
         {{.ran = "toolu_B", .waiting = 1}, {.allow = 0}, {.ran = "toolu_A"}}, {allowed, ""}},
        {"Claude Code's dialog answers the first",
         {{.ran = "toolu_A", .waiting = 1}, {.allow = 1}, {.ran = "toolu_B"}}, {"", allowed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hook("claude", "PreToolUse", claudeSample("PreToolUse.json", command, "toolu_A")).get().exitCode, 0);
        EXPECT_EQ(hook("claude", "PreToolUse", claudeSample("PreToolUse.json", command, "toolu_B")).get().exitCode, 0);
        std::future<HookRun> helpers[2];
        helpers[0] = hook("claude", "PermissionRequest", claudeSample("PermissionRequest.json", command, std::nullopt));
        waitForPending(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        helpers[1] = hook("claude", "PermissionRequest", claudeSample("PermissionRequest.json", command, std::nullopt));
        const std::vector<QuillaroService::PendingItem> pending = waitForPending(2);
        ASSERT_EQ(pending.size(), 2u);
        for (auto& helper : helpers)
            EXPECT_EQ(helper.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "let go unanswered";

        for (const Step& step : c.steps) {
            if (step.ran)
                EXPECT_EQ(hook("claude", "PostToolUse", claudeSample("PostToolUse.json", command, step.ran)).get().exitCode, 0);
            else
                EXPECT_TRUE(service->answerRequest(pending[step.allow].request.id, Decision::allow()));
            EXPECT_TRUE(eventually([&] { return service->pendingRequests().size() == step.waiting; }))
                << (step.ran ? step.ran : "an allow");
        }
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(helpers[i].wait_for(std::chrono::seconds(5)), std::future_status::ready) << i;
            EXPECT_EQ(helpers[i].get().out, c.printed[i]) << i;
        }
        service->store().remove(kChat);
    }
}

// The interactive Claude Code runs two sub-agents in the background: both
// ask, then the main agent's turn ends, its Stop listing both as running.
// Both requests stay held past it, beside the held turn's end, and each is
// answered on its own; a prompt meanwhile (Claude Code's notice that one
// sub-agent finished) lets the other wait on.
TEST_F(HookRoundTrip, SubAgentsRequestsWaitPastTheTurnTheyRunBeside) {
    const std::string command = "echo hello >> out.txt";
    const std::string allowed =
        "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n";
    const std::string agents[] = {"a25e4d11a2e3b5f41", "a2152f66115a17d55"};  // as the sample Stop lists them
    auto byAgent = [&](const std::string& file, int agent, std::optional<std::string> useId) {
        JSONValue payload = agentSample("claude", file, kChat.id, command);
        payload.set("agent_id", JSONValue::string(agents[agent]));
        if (useId) payload.set("tool_use_id", JSONValue::string(*useId));
        return payload.compact();
    };
    std::future<HookRun> helpers[2];
    for (int i = 0; i < 2; ++i) {
        const std::string useId = "toolu_" + std::to_string(i);
        EXPECT_EQ(hook("claude", "PreToolUse", byAgent("PreToolUse-subagent.json", i, useId)).get().exitCode, 0);
        helpers[i] = hook("claude", "PermissionRequest", byAgent("PermissionRequest-subagent.json", i, std::nullopt));
        waitForPending(i + 1);
    }
    auto turnEnd = hook("claude", "Stop", agentSample("claude", "Stop-background_tasks.json", kChat.id).compact());
    const auto pending = waitForPending(3);
    ASSERT_EQ(pending.size(), 3u);
    ASSERT_EQ(pending[2].request.kind, PendingKind::reply);
    for (auto& helper : helpers)
        EXPECT_EQ(helper.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "let go at the turn's end";
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::needsPermission);

    EXPECT_TRUE(service->answerRequest(pending[0].request.id, Decision::allow()));
    EXPECT_EQ(helpers[0].get().out, allowed);
    EXPECT_EQ(hook("claude", "PostToolUse", byAgent("PostToolUse.json", 0, "toolu_0")).get().exitCode, 0);
    EXPECT_TRUE(service->answerRequest(pending[2].request.id, Decision::letStop()));
    EXPECT_EQ(turnEnd.get().out, "");
    EXPECT_EQ(hook("claude", "UserPromptSubmit", agentSample("claude", "UserPromptSubmit.json", kChat.id).compact())
                  .get()
                  .exitCode,
              0);
    EXPECT_EQ(helpers[1].wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "let go by the prompt";
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::needsPermission);
    EXPECT_TRUE(service->answerRequest(pending[1].request.id, Decision::allow()));
    EXPECT_EQ(helpers[1].get().out, allowed);
}

// The agent stops waiting while its request is held: its own time-out for
// the hook ends the shell it ran the helper through (which does not end the
// helper), or the agent, which reads the helper's answer, goes. The helper
// leaves too, and with it the request.
TEST_F(HookRoundTrip, AHelperWhoseAgentStopsWaitingLeaves) {
    const std::string helper = std::string(QV_BIN_DIR) + "/quillaro-hook";
    const std::string run = "'" + helper + "' --agent claude --event PermissionRequest";
    struct Case {
        const char* what;
        std::string shell;
        bool killShell;
    } cases[] = {
        {"the agent's time-out ends the shell", run, true},
        {"the agent that reads the answer is gone", run + " | { sleep 2; }", false},
    };
    for (const Case& c : cases) {
        ChildProcess shell({"/bin/sh", "-c", c.shell}, {{"QUILLARO_HOME", home.path().string()}});
        ASSERT_TRUE(shell.started());
        shell.send(std::string(kPermission));
        shell.closeInput();
        if (c.killShell) {
            waitForPending();
            shell.signal(SIGTERM);
        }
        EXPECT_TRUE(eventually([&] {
            auto texts = timelineTexts();
            return service->pendingRequests().empty() && !texts.empty() &&
                   texts.back() == "Claude Code stopped waiting for an answer";
        })) << c.what;
        EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::idle) << c.what;
        shell.readToEnd(10);
        service->store().remove(kChat);
    }
}

// Every held helper keeps its connection open for as long as the user takes:
// with hundreds of them waiting, another agent's calls are still served at
// once, and every held one gets its own answer when it comes.
TEST_F(HookRoundTrip, HundredsOfHeldHelpersLeaveOtherCallsFree) {
    constexpr int kHeld = 250;
    auto permission = [](int chat) {
        return R"({"session_id":"held-)" + std::to_string(chat) +
               R"(","hook_event_name":"PermissionRequest","tool_name":"Bash","tool_input":{"command":"make"}})";
    };
    std::vector<std::future<HookRun>> held;
    for (int chat = 0; chat < kHeld; ++chat) held.push_back(hook("claude", "PermissionRequest", permission(chat)));
    std::vector<QuillaroService::PendingItem> pending = waitForPending(kHeld);
    ASSERT_EQ(pending.size(), static_cast<size_t>(kHeld));

    for (int call = 0; call < 3; ++call) {
        const std::string chat = "free-" + std::to_string(call);
        HookRun answer = hook("claude", "UserPromptSubmit",
                              R"({"session_id":")" + chat + R"(","hook_event_name":"UserPromptSubmit","prompt":"Go"})")
                             .get();
        EXPECT_EQ(answer.exitCode, 0);
        // Served while every held call still waits, not by falling back (the
        // answer goes out before the chat is updated, a moment later).
        EXPECT_TRUE(eventually([&] { return bool(service->store().session(SessionKey{AgentKind::claude, chat})); }))
            << chat;
        EXPECT_EQ(service->pendingRequests().size(), static_cast<size_t>(kHeld));
    }

    for (const auto& item : pending) EXPECT_TRUE(service->answerRequest(item.request.id, Decision::allow()));
    for (auto& run : held) {
        HookRun answer = run.get();
        EXPECT_EQ(answer.out,
                  "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    }
}

// Connections of this user that connect and never write (a stuck or hostile
// program) take no turn from a real helper: its calls are served at once, not
// answered with the fallback while the silent ones wait out their time.
TEST_F(HookRoundTrip, SilentConnectionsDoNotHoldUpARealCall) {
    constexpr int kSilent = 300;
    auto address = Wire::makeAddress(service->paths().socketPath());
    ASSERT_TRUE(address);
    std::vector<ScopedFd> silent;
    for (int i = 0; i < kSilent; ++i) {
        ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0) << i;
        silent.push_back(std::move(fd));
    }
    for (int call = 0; call < 3; ++call) {
        const std::string chat = "after-silence-" + std::to_string(call);
        HookRun answer = hook("claude", "UserPromptSubmit",
                              R"({"session_id":")" + chat + R"(","transcript_path":"/nonexistent/t.jsonl",)"
                              R"("cwd":"/home/u/shop","permission_mode":"default",)"
                              R"("hook_event_name":"UserPromptSubmit","prompt":"do it"})")
                             .get();
        EXPECT_EQ(answer.exitCode, 0);
        // The answer goes out before the chat is updated, a moment later.
        EXPECT_TRUE(eventually([&] { return bool(service->store().session(SessionKey{AgentKind::claude, chat})); }))
            << chat;
    }
}

TEST_F(HookRoundTrip, UnknownAgentIsAnsweredWithNothing) {
    HookRun answer = hook("gemini", "Stop", R"({"session_id":"x"})").get();
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_TRUE(service->store().snapshot().empty());
}

TEST_F(HookRoundTrip, UnansweredPermissionTimesOut) {
    service->settings().update([](QuillaroSettings& s) { s.permissionTimeoutSeconds = 0.3; });
    HookRun answer = hook("antigravity", "PreToolUse",
                          R"({"conversationId":"ag-1","toolCall":{"name":"run_command",)"
                          R"("args":{"CommandLine":"make deploy"}}})")
                         .get();
    EXPECT_EQ(answer.out, "{\"decision\":\"ask\",\"reason\":\"Quillaro did not get an answer in time.\"}\n");
    auto chat = service->store().session(SessionKey{AgentKind::antigravity, "ag-1"});
    EXPECT_EQ(chat->timeline.back().text(), "No answer in Quillaro — asking in Antigravity");
}

TEST_F(HookRoundTrip, RestartRestoresTheChats) {
    hook("claude", "UserPromptSubmit",
         R"({"session_id":"e2e-1","hook_event_name":"UserPromptSubmit","cwd":"/home/u/shop","prompt":"Build it"})")
        .get();
    auto run = hook("claude", "PermissionRequest", std::string(kPermission));
    waitForPending();
    service->answerPermission(kChat, true);
    run.get();
    auto before = service->store().session(kChat);
    service->stop();

    makeService();
    start();
    auto after = service->store().session(kChat);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->timeline, before->timeline);
    EXPECT_EQ(after->projectPath, "/home/u/shop");
    // The restored service answers hooks again.
    HookRun answer = hook("claude", "PostToolUse",
                          R"({"session_id":"e2e-1","hook_event_name":"PostToolUse","tool_name":"Bash",)"
                          R"("tool_input":{"command":"npm run build"}})")
                         .get();
    EXPECT_EQ(answer.out, "");
    EXPECT_TRUE(eventually([&] { return service->store().session(kChat)->timeline.size() == before->timeline.size() + 1; }));
}

}  // namespace
}  // namespace quillaro::testing
