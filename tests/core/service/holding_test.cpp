// Holding hook calls for the user and answering them.
#include <gtest/gtest.h>

#include "service_fixture.h"
#include "support/agent_sample.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kClaudePermission =
    R"({"session_id":"s1","hook_event_name":"PermissionRequest","cwd":"/home/u/proj",)"
    R"("tool_name":"Bash","tool_input":{"command":"rm -rf build"}})";
constexpr std::string_view kClaudePreToolUse =
    R"({"session_id":"s1","hook_event_name":"PreToolUse","cwd":"/home/u/proj",)"
    R"("tool_name":"Bash","tool_input":{"command":"rm -rf build"}})";
constexpr std::string_view kClaudeStop =
    R"({"session_id":"s1","hook_event_name":"Stop","cwd":"/home/u/proj","last_assistant_message":"All done."})";
const SessionKey kChat{AgentKind::claude, "s1"};

const char* kAllowed =
    R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})";

class Holding : public ServiceTest {
protected:
    Timeline timeline() { return service->store().session(kChat)->timeline; }
};

TEST_F(Holding, PermissionHeldThenAllowed) {
    auto held = callInBackground(hookRequest("claude", "PermissionRequest", kClaudePermission));
    auto pending = waitForPending();
    ASSERT_EQ(pending.size(), 1u);
    const PendingRequest request = pending[0].request;
    EXPECT_EQ(request.kind, PendingKind::permission);
    EXPECT_EQ(request.deadline, clock.now() + 300);
    // A shell tool's request says so, whatever its title: the popup assesses its risk.
    EXPECT_TRUE(request.holdsShellCommand);
    EXPECT_EQ(request.detail, "rm -rf build");
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::needsPermission);

    // The alert names the same request, so answering from it finds it.
    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, Alert::Kind::needsPermission);
    EXPECT_EQ(alerts[0].requestId, request.id);
    EXPECT_EQ(alerts[0].title, request.title);
    EXPECT_FALSE(alerts[0].turnEnded);

    int updatesBefore = updates;
    EXPECT_TRUE(service->answerPermission(kChat, true));
    EXPECT_EQ(held.answer.get(), (HookOutput{kAllowed, 0}));
    EXPECT_GT(updates, updatesBefore);
    auto chat = service->store().session(kChat);
    EXPECT_TRUE(chat->pending.empty());
    EXPECT_EQ(chat->status, SessionStatus::working);
    EXPECT_EQ(chat->timeline.back().text(), "You allowed: " + request.title);
    // Answered once: a second answer finds nothing.
    EXPECT_FALSE(service->answerPermission(kChat, false));
}

TEST_F(Holding, DenyCarriesTheMessageToTheAgent) {
    struct Case {
        std::optional<std::string> message;
        std::string printed;
    } cases[] = {
        {std::nullopt,
         R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Denied from Quillaro."}}})"},
        {"Use the build script.",
         R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Use the build script."}}})"},
    };
    for (const auto& c : cases) {
        auto held = callInBackground(hookRequest("claude", "PermissionRequest", kClaudePermission));
        auto request = waitForPending()[0].request;
        EXPECT_TRUE(service->answerPermission(kChat, false, c.message));
        EXPECT_EQ(held.answer.get().stdoutText, c.printed);
        EXPECT_EQ(timeline().back().text(), "You denied: " + request.title);
    }
}

TEST_F(Holding, ReplyHoldAnsweredWithAReply) {
    auto held = callInBackground(hookRequest("claude", "Stop", kClaudeStop));
    auto request = waitForPending()[0].request;
    EXPECT_EQ(request.kind, PendingKind::reply);
    EXPECT_EQ(request.title, "Finished the turn");
    EXPECT_EQ(request.deadline, clock.now() + 3600);
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::waitingReply);
    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].kind, Alert::Kind::waitingReply);
    EXPECT_TRUE(alerts[0].turnEnded);

    EXPECT_FALSE(service->answerPermission(kChat, true));  // no permission waits
    EXPECT_TRUE(service->answerRequest(request.id, Decision::reply("Run the \"tests\".")));
    EXPECT_EQ(held.answer.get().stdoutText,
              R"({"decision":"block","reason":"Message from the user, sent via Quillaro: Run the \"tests\"."})");
    EXPECT_EQ(timeline().back().text(), "You replied");
    EXPECT_EQ(timeline().back().detail(), "Run the \"tests\".");
    EXPECT_EQ(alertsSoFar().size(), 1u);  // no "Finished" after a reply
}

TEST_F(Holding, LetStopEndsAReplyHoldWithAFinishedAlert) {
    auto held = callInBackground(hookRequest("claude", "Stop", kClaudeStop));
    waitForPending();
    EXPECT_FALSE(service->letStop(SessionKey{AgentKind::claude, "other"}));
    EXPECT_TRUE(service->letStop(kChat));
    EXPECT_EQ(held.answer.get(), HookOutput::silent());
    EXPECT_EQ(timeline().back().text(), "You let it stop");
    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1].kind, Alert::Kind::finished);
    EXPECT_EQ(alerts[1].title, "Finished");
    EXPECT_EQ(alerts[1].detail, "All done.");
    EXPECT_FALSE(alerts[1].requestId);
}

TEST_F(Holding, TimeOutsAnswerWithTheAdaptersTimeoutAnswer) {
    setTimeouts(0.05, 0.05);
    // Cursor's permission time-out hands the question back to Cursor's own prompt.
    auto permission = callInBackground(hookRequest(
        "cursor", "beforeShellExecution",
        R"({"conversation_id":"c1","hook_event_name":"beforeShellExecution","command":"make install"})"));
    EXPECT_EQ(permission.answer.get().stdoutText, R"({"permission":"ask"})");
    auto chat = service->store().session(SessionKey{AgentKind::cursor, "c1"});
    EXPECT_EQ(chat->timeline.back().text(), "No answer in Quillaro — asking in Cursor");
    EXPECT_EQ(alertsSoFar().size(), 1u);  // no "Finished" after a permission

    auto reply = callInBackground(hookRequest("claude", "Stop", kClaudeStop));
    EXPECT_EQ(reply.answer.get(), HookOutput::silent());
    EXPECT_EQ(timeline().back().text(), "No reply — it stopped");
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::finished);
    auto alerts = alertsSoFar();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].kind, Alert::Kind::finished);
}

// The agent dropping its own permission hook (its dialog dismissed with
// Escape) leaves the chat waiting for the user, not working.
TEST_F(Holding, HelperThatHangsUpWithdrawsTheRequest) {
    call("claude", "PreToolUse", kClaudePreToolUse);
    auto held = callInBackground(hookRequest("claude", "PermissionRequest", kClaudePermission));
    waitForPending();
    int updatesBefore = updates;
    held.connection->hangUp();
    EXPECT_EQ(held.answer.get(), HookOutput::silent());
    EXPECT_EQ(timeline().back().text(), "Claude Code stopped waiting for an answer");
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::idle);
    EXPECT_FALSE(service->store().session(kChat)->currentAction);
    EXPECT_EQ(alertsSoFar().size(), 1u);
    EXPECT_GT(updates, updatesBefore);
}

TEST_F(Holding, EveryEndedHoldIsReportedWithHowItEnded) {
    std::mutex lock;
    std::vector<QuillaroService::EndedRequest> ended;
    service->setOnRequestEnded([&](const QuillaroService::EndedRequest& request) {
        std::lock_guard guard(lock);
        ended.push_back(request);
    });
    const HookRequest permission = hookRequest("claude", "PermissionRequest", kClaudePermission);

    auto allowed = callInBackground(permission);
    const UUID first = waitForPending()[0].request.id;
    service->answerPermission(kChat, true);
    allowed.answer.get();
    auto withdrawn = callInBackground(permission);
    waitForPending();
    withdrawn.connection->hangUp();
    withdrawn.answer.get();
    setTimeouts(0.05, 0.05);
    callInBackground(permission).answer.get();
    // The agent asks in its own prompt from then on: nothing waits here.
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::idle);
    EXPECT_TRUE(service->store().session(kChat)->pending.empty());

    std::lock_guard guard(lock);
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[0].request.id, first);
    EXPECT_EQ(ended[0].key, kChat);
    EXPECT_EQ(ended[0].outcome, SessionStore::Outcome::allowed());
    EXPECT_EQ(ended[1].outcome, SessionStore::Outcome::abandoned());
    EXPECT_EQ(ended[2].outcome, SessionStore::Outcome::timedOut());
    EXPECT_EQ(ended[2].request.title, ended[0].request.title);
}

// The real payload of an agent's hook event (tests/fixtures/agents), as chat `id`'s.
HookRequest sample(const std::string& agent, const std::string& file, const std::string& id) {
    auto payload = JSONValue::parseData(readTextFile(fs::path(QV_FIXTURES_DIR) / "agents" / agent / file));
    EXPECT_TRUE(payload.ok()) << file;
    payload->set("session_id", JSONValue::string(id));
    return hookRequest(agent, *payload->get("hook_event_name")->stringValue(), payload->compact());
}

// The tool call of the sample PermissionRequest of `agent`, as the later
// events of that call carry it: Codex puts the description of the command in
// the request only.
JSONValue requestedInput(const std::string& agent) {
    auto payload = JSONValue::parseData(
        readTextFile(fs::path(QV_FIXTURES_DIR) / "agents" / agent / "PermissionRequest.json"));
    JSONValue input = *payload->get("tool_input");
    if (agent == "codex") input.remove("description");
    return input;
}

// The sample `file` of `agent` for chat `id`, changed by `edit`.
HookRequest sample(const std::string& agent, const std::string& file, const std::string& id,
                   const std::function<void(JSONValue&)>& edit) {
    return edited(sample(agent, file, id), edit);
}

// Claude Code leaves the helper of a PermissionRequest running when the user
// answers its own dialog. An event of the same tool call, a new prompt or the
// turn's end shows that the request was answered there: its helper gets the
// neutral answer and exits, the receipt says where it was answered, and the
// event itself then moves the chat on.
TEST_F(Holding, AnEventOfTheSameCallOrTurnMeansTheRequestWasAnsweredInTheAgent) {
    auto sameCall = [](const std::string& agent) {
        return [agent](JSONValue& payload) { payload.set("tool_input", requestedInput(agent)); };
    };
    auto unchanged = [](JSONValue&) {};
    struct Case {
        const char* agent;
        const char* later;
        std::function<void(JSONValue&)> edit;
        SessionStatus after;
    } cases[] = {
        {"claude", "PostToolUse.json", sameCall("claude"), SessionStatus::working},
        {"claude", "UserPromptSubmit.json", unchanged, SessionStatus::working},
        {"claude", "Stop.json", unchanged, SessionStatus::waitingReply},
        {"codex", "PostToolUse.json", sameCall("codex"), SessionStatus::working},
        {"codex", "Stop.json", unchanged, SessionStatus::waitingReply},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "later-" + std::to_string(++n);
        const SessionKey key{*fromRaw<AgentKind>(c.agent), id};
        const std::string what = std::string(c.agent) + " " + c.later;
        auto held = callInBackground(sample(c.agent, "PermissionRequest.json", id));
        ASSERT_TRUE(eventually([&] { return service->store().session(key) && !service->store().session(key)->pending.empty(); }));
        const UUID asked = service->store().session(key)->pending[0].id;

        auto later = callInBackground(sample(c.agent, c.later, id, c.edit));
        ASSERT_EQ(held.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << what;
        EXPECT_EQ(held.answer.get(), HookOutput::silent()) << what;
        // The receipt comes before what the later event wrote (a PreToolUse writes nothing).
        auto receiptOf = [](const Session& chat) {
            return std::find_if(chat.timeline.begin(), chat.timeline.end(),
                                [](const TimelineItem& item) { return item.text().starts_with("Answered in "); });
        };
        ASSERT_TRUE(eventually([&] {
            const Session chat = *service->store().session(key);
            const auto receipt = receiptOf(chat);
            const bool laterEnded = later.answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            return chat.status == c.after && receipt != chat.timeline.end() &&
                   (receipt + 1 != chat.timeline.end() || laterEnded);
        })) << what;
        const Session chat = *service->store().session(key);
        EXPECT_TRUE(std::none_of(chat.pending.begin(), chat.pending.end(),
                                 [&](const PendingRequest& r) { return r.id == asked; }))
            << what;
        EXPECT_EQ(receiptOf(chat)->text(), "Answered in " + std::string(displayName(key.agent))) << what;
        // A later event that is held itself waits for its own answer.
        for (const auto& request : chat.pending) service->answerRequest(request.id, Decision::letStop());
        for (const auto& request : chat.pending) service->answerRequest(request.id, Decision::deny());
        ASSERT_EQ(later.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << what;
    }
}

// The main agent's Bash waits for the user while a sub-agent reads a file or
// a parallel call runs: they share the chat, not the call. Another call of
// the same command announced, or asking too, may be a parallel one's. The
// request waits on until the user answers it.
TEST_F(Holding, AnotherToolCallOfTheChatLeavesTheRequestWaiting) {
    auto readBy = [](JSONValue& payload) {
        payload.set("tool_name", JSONValue::string("Read"));
        JSONValue input = JSONValue::object({});
        input.set("file_path", JSONValue::string("/home/user/code/runs/proj/README.md"));
        payload.set("tool_input", input);
        payload.set("tool_use_id", JSONValue::string("toolu_subagent_read"));
    };
    auto otherCommand = [](JSONValue& payload) {
        JSONValue input = *payload.get("tool_input");
        input.set("command", JSONValue::string("ls -la"));
        payload.set("tool_input", input);
    };
    auto unchanged = [](JSONValue&) {};
    auto sameCall = [](JSONValue& payload) { payload.set("tool_input", requestedInput("claude")); };
    struct Case {
        const char* agent;
        const char* later;
        std::function<void(JSONValue&)> edit;
    } cases[] = {
        {"claude", "PreToolUse.json", readBy},
        {"claude", "PostToolUse.json", readBy},
        {"claude", "PreToolUse.json", unchanged},  // another Bash command
        {"claude", "PermissionRequest.json", otherCommand},
        {"claude", "PreToolUse.json", sameCall},
        {"claude", "PermissionRequest.json", unchanged},
        {"codex", "PreToolUse.json", unchanged},
        {"codex", "PostToolUse.json", unchanged},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "parallel-" + std::to_string(++n);
        const SessionKey key{*fromRaw<AgentKind>(c.agent), id};
        const std::string what = std::string(c.agent) + " " + c.later;
        auto held = callInBackground(sample(c.agent, "PermissionRequest.json", id));
        ASSERT_TRUE(eventually([&] { return service->store().session(key) && !service->store().session(key)->pending.empty(); }));
        const UUID asked = service->store().session(key)->pending[0].id;

        auto later = callInBackground(sample(c.agent, c.later, id, c.edit));
        if (std::string(c.later) == "PermissionRequest.json")
            ASSERT_TRUE(eventually([&] { return service->store().session(key)->pending.size() == 2; })) << what;
        else
            ASSERT_EQ(later.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << what;
        EXPECT_EQ(held.answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << what;
        const Session chat = *service->store().session(key);
        EXPECT_EQ(chat.status, SessionStatus::needsPermission) << what;
        EXPECT_EQ(chat.pending.at(0).id, asked) << what;

        EXPECT_TRUE(service->answerRequest(asked, Decision::allow())) << what;
        ASSERT_EQ(held.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << what;
        EXPECT_NE(held.answer.get(), HookOutput::silent()) << what << ": the user's allow reached the agent";
        const Session after = *service->store().session(key);
        for (const auto& request : after.pending) service->answerRequest(request.id, Decision::deny());
        ASSERT_EQ(later.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << what;
    }
}

// The interactive Claude Code runs sub-agents in the background: the main
// agent's turn ends, its Stop listing them as running, while their requests
// wait. Such a request stays held past that turn's end and a new prompt, the
// chat asking for permission beside its own held Stop; it goes when the user
// answers it, when its own call runs, when a later turn's end no longer lists
// its sub-agent as running, or when the session ends.
TEST_F(Holding, ASubAgentsRequestWaitsPastTheTurnItRunsBeside) {
    // The sample request's sub-agent, listed as running in the sample Stop beside another.
    const std::string asker = "a2152f66115a17d55";
    auto withAsker = [&](JSONValue& payload) { payload.set("agent_id", JSONValue::string(asker)); };
    auto ownCallRan = [&](JSONValue& payload) {
        withAsker(payload);
        payload.set("tool_use_id", *agentSample("claude", "PreToolUse-subagent.json", "").get("tool_use_id"));
        payload.set("tool_input", *agentSample("claude", "PermissionRequest-subagent.json", "").get("tool_input"));
    };
    auto listing = [&](const char* status) {
        return [&asker, status](JSONValue& payload) {
            JSONValue::Array tasks;
            for (JSONValue task : *payload.get("background_tasks")->arrayValue()) {
                if (*task.get("id")->stringValue() == asker) {
                    if (!status) continue;
                    task.set("status", JSONValue::string(status));
                }
                tasks.push_back(std::move(task));
            }
            payload.set("background_tasks", JSONValue::array(std::move(tasks)));
        };
    };
    auto unchanged = [](JSONValue&) {};
    struct Later {
        const char* file;
        std::function<void(JSONValue&)> edit;
        // Absent: the request still waits; else the receipt of how it went.
        std::optional<std::string> receipt;
    };
    const Later turnEnds{"Stop-background_tasks.json", unchanged, std::nullopt};
    const Later prompt{"UserPromptSubmit.json", unchanged, std::nullopt};
    struct Case {
        const char* what;
        std::vector<Later> later;
    } cases[] = {
        {"the user answers it after the turn ended and a new prompt came", {turnEnds, prompt}},
        {"its own call runs after the turn ended",
         {turnEnds, prompt, {"PostToolUse.json", ownCallRan, "Answered in Claude Code"}}},
        {"a later turn's end no longer lists its sub-agent",
         {turnEnds, {"Stop-background_tasks.json", listing(nullptr), "Answered in Claude Code"}}},
        {"the turn's end lists its sub-agent as done", {{"Stop-background_tasks.json", listing("completed"),
                                                          "Answered in Claude Code"}}},
        {"a turn's end without the list", {{"Stop.json", unchanged, "Answered in Claude Code"}}},
        {"the session ends", {turnEnds, {"SessionEnd.json", unchanged, "You let it stop"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "subagent-" + std::to_string(++n);
        const SessionKey key{AgentKind::claude, id};
        call(sample("claude", "PreToolUse-subagent.json", id, withAsker));
        auto held = callInBackground(sample("claude", "PermissionRequest-subagent.json", id));
        ASSERT_TRUE(eventually([&] { return !service->pendingRequests().empty(); }));
        const UUID asked = service->pendingRequests()[0].request.id;
        auto isPending = [&] {
            const auto pending = service->store().session(key)->pending;
            return std::any_of(pending.begin(), pending.end(), [&](const PendingRequest& r) { return r.id == asked; });
        };

        std::vector<HeldCall> laterCalls;
        for (const Later& later : c.later) {
            laterCalls.push_back(callInBackground(sample("claude", later.file, id, later.edit)));
            SCOPED_TRACE(later.file);
            if (!later.receipt) {
                EXPECT_EQ(held.answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
                EXPECT_TRUE(isPending());
                EXPECT_EQ(service->store().session(key)->status, SessionStatus::needsPermission);
                continue;
            }
            if (held.answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "still held";
                break;
            }
            EXPECT_EQ(held.answer.get(), HookOutput::silent());
            const Timeline timeline = service->store().session(key)->timeline;
            EXPECT_TRUE(std::any_of(timeline.begin(), timeline.end(),
                                    [&](const TimelineItem& item) { return item.text() == *later.receipt; }));
            EXPECT_FALSE(isPending());
        }
        if (!c.later.back().receipt && held.answer.valid()) {
            EXPECT_TRUE(service->answerRequest(asked, Decision::allow()));
            EXPECT_EQ(held.answer.get().stdoutText, kAllowed);
        }
        // The main agent's own held turn's ends go with their replies (one may
        // be on its way into the chat still), and whatever else waits with a no.
        auto ready = [](HeldCall& one) {
            return !one.answer.valid() || one.answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        EXPECT_TRUE(eventually([&] {
            for (const auto& item : service->pendingRequests()) {
                service->answerRequest(item.request.id, Decision::letStop());
                service->answerRequest(item.request.id, Decision::deny());
            }
            return ready(held) && std::all_of(laterCalls.begin(), laterCalls.end(), ready);
        }));
        service->store().remove(key);
    }
}

// The user quits the agent while its turn's end waits for a reply: the chat
// was let stop, not answered elsewhere, and says so first.
TEST_F(Holding, ASessionEndWhileAStopWaitsLetsItStop) {
    auto held = callInBackground(sample("claude", "Stop.json", "s1"));
    waitForPending();
    call(sample("claude", "SessionEnd.json", "s1"));
    ASSERT_EQ(held.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(held.answer.get(), HookOutput::silent());
    const Session chat = *service->store().session(kChat);
    ASSERT_GE(chat.timeline.size(), 2u);
    EXPECT_EQ(chat.timeline[chat.timeline.size() - 2].text(), "You let it stop");
    EXPECT_EQ(chat.timeline.back().text(), "Session ended");
    EXPECT_EQ(chat.status, SessionStatus::ended);
    ASSERT_TRUE(eventually([&] { return alertsSoFar().size() == 2; }));
    EXPECT_EQ(alertsSoFar()[1].kind, Alert::Kind::finished);
}

// Claude Code's own notification that its dialog shows comes while the
// request waits: it answers nothing.
TEST_F(Holding, ANotificationWhileARequestWaitsLeavesItWaiting) {
    auto held = callInBackground(sample("claude", "PermissionRequest.json", "s1"));
    waitForPending();
    call(sample("claude", "Notification-permission_prompt.json", "s1"));
    ASSERT_EQ(service->pendingRequests().size(), 1u);
    EXPECT_EQ(service->store().session(kChat)->status, SessionStatus::needsPermission);
    EXPECT_TRUE(service->answerPermission(kChat, true));
    EXPECT_EQ(held.answer.get().stdoutText, kAllowed);
}

// A real Claude Code request keeps the agent's description of the command
// apart from the command; both reach the chat's request.
TEST_F(Holding, TheAgentsDescriptionTravelsBesideTheCommand) {
    auto held = callInBackground(sample("claude", "PermissionRequest.json", "s1"));
    const PendingRequest request = waitForPending()[0].request;
    EXPECT_EQ(request.detail, "echo hello > /home/user/code/runs/case-claude-baseline-default/out.txt");
    EXPECT_EQ(request.description, "Write hello to a file");
    EXPECT_TRUE(request.holdsShellCommand);
    EXPECT_EQ(timeline().back().detail(), request.detail) << "the chat's history shows the command alone";
    service->answerPermission(kChat, true);
    held.answer.get();
}

// The alert goes out a moment before the call waits in the broker; an
// answer given in that moment still reaches the call.
TEST_F(Holding, AnAnswerRightAfterTheAlertIsNotLost) {
    setTimeouts(3, 3);  // a lost answer ends the call soon
    std::atomic<bool> alerted{false};
    std::atomic<bool> answering{false};
    UUID requestId;
    std::mutex idMutex;
    service->setOnAlert([&](const Alert& alert) {
        {
            std::lock_guard lock(idMutex);
            requestId = *alert.requestId;
            alerted = true;
        }
        // A slow receiver keeps the call from waiting while the answer comes:
        // held until the answer is on its way, then a moment longer, so that
        // the answer's first try falls before the call waits. (Holding on
        // until it returned would hold it for good: it waits for the call.)
        EXPECT_TRUE(eventually([&] { return answering.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    for (int i = 0; i < 5; ++i) {
        alerted = false;
        answering = false;
        auto held = callInBackground(hookRequest("claude", "PermissionRequest", kClaudePermission));
        ASSERT_TRUE(eventually([&] { return alerted.load(); }));
        std::lock_guard lock(idMutex);
        answering = true;
        ASSERT_TRUE(service->answerRequest(requestId, Decision::allow()));
        ASSERT_EQ(held.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(held.answer.get().stdoutText, kAllowed);
    }
}

TEST_F(Holding, AnswerRequestChecksTheRequestAndItsKind) {
    auto held = callInBackground(hookRequest("claude", "PermissionRequest", kClaudePermission));
    auto id = waitForPending()[0].request.id;
    EXPECT_FALSE(service->answerRequest(UUID::random(), Decision::allow()));
    EXPECT_FALSE(service->answerRequest(id, Decision::reply("yes")));
    EXPECT_FALSE(service->answerRequest(id, Decision::letStop()));
    EXPECT_EQ(service->pendingRequests().size(), 1u);
    EXPECT_TRUE(service->answerRequest(id, Decision::allow()));
    EXPECT_EQ(held.answer.get().stdoutText, kAllowed);
}

TEST_F(Holding, PendingRequestsAreListedByWhenTheyWereMade) {
    // Chat b's request is made first, then a's; a is the more recently active chat.
    auto b = callInBackground(hookRequest("claude", "PermissionRequest",
                                          R"({"session_id":"b","hook_event_name":"PermissionRequest"})"));
    waitForPending(1);
    clock.advance(1);
    auto a = callInBackground(hookRequest("claude", "PermissionRequest",
                                          R"({"session_id":"a","hook_event_name":"PermissionRequest"})"));
    auto pending = waitForPending(2);
    EXPECT_EQ(pending[0].session.key.id, "b");
    EXPECT_EQ(pending[1].session.key.id, "a");
    EXPECT_EQ(service->store().snapshot()[0].key.id, "a");
    service->answerPermission(SessionKey{AgentKind::claude, "a"}, true);
    service->answerPermission(SessionKey{AgentKind::claude, "b"}, true);
    a.answer.get();
    b.answer.get();
}

// A request that leaves its chat without an answer releases its held call.
TEST_F(Holding, RequestsThatLeaveTheirChatReleaseTheHeldCall) {
    struct Case {
        const char* what;
        std::function<void(QuillaroService&)> leave;
    } cases[] = {
        {"interrupted",
         [](QuillaroService& s) {
             FakeConnection c;
             s.handle(hookRequest("claude", "Interrupt", R"({"session_id":"s1","hook_event_name":"Interrupt"})"),
                      c.probe());
         }},
        {"ended",
         [](QuillaroService& s) {
             FakeConnection c;
             s.handle(hookRequest("claude", "SessionEnd", R"({"session_id":"s1","hook_event_name":"SessionEnd"})"),
                      c.probe());
         }},
        {"removed", [](QuillaroService& s) { s.store().remove(kChat); }},
    };
    for (const auto& c : cases) {
        auto held = callInBackground(hookRequest("claude", "PermissionRequest", kClaudePermission));
        waitForPending();
        c.leave(*service);
        ASSERT_EQ(held.answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.what;
        EXPECT_EQ(held.answer.get(), HookOutput::silent()) << c.what;
        EXPECT_TRUE(service->pendingRequests().empty()) << c.what;
    }
}

// Stopping the service answers every held call with its adapter's safe default.
TEST_F(Holding, StopReleasesHeldCallsWithTheSafeDefault) {
    auto cursor = callInBackground(hookRequest(
        "cursor", "beforeShellExecution",
        R"({"conversation_id":"c1","hook_event_name":"beforeShellExecution","command":"make install"})"));
    auto antigravity = callInBackground(hookRequest(
        "antigravity", "PreToolUse",
        R"({"conversationId":"g1","toolCall":{"name":"run_command","args":{"CommandLine":"make install"}}})"));
    waitForPending(2);
    service->stop();
    EXPECT_EQ(cursor.answer.get().stdoutText, R"({"permission":"ask"})");
    EXPECT_EQ(antigravity.answer.get().stdoutText, R"({"decision":"ask"})");
    // The chats were saved after the held calls finished, with what became of them.
    auto saved = readTextFile(service->paths().sessionsFile());
    EXPECT_NE(saved.find("Quillaro quit \u2014 Cursor was let go"), std::string::npos);
    EXPECT_EQ(saved.find("Answered in"), std::string::npos);
}

}  // namespace
}  // namespace quillaro::testing
