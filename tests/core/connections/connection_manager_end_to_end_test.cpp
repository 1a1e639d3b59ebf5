// Connects all four agents in a test home whose path holds a space and a
// quote, then runs every command written into their settings files the way
// the agents do, through /bin/sh -c, and checks that the installed copy of
// the real quillaro-hook answers: through the hook channel while a server
// runs, with each agent's safe default once it has stopped.
#include <gtest/gtest.h>

#include "core/connections/connection_manager.h"
#include "core/gating/gating_policy.h"
#include "core/hook/adapters.h"
#include "core/hook/hook_server.h"
#include "e2e/child_process.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

struct HookCommand {
    AgentKind agent;
    std::string event;
    std::string command;
};

struct HookRun {
    std::string output;
    int exitCode = -1;
};

// Every command line of the system's in a settings document, wherever it sits.
void collectCommands(const JSONValue& value, AgentKind agent, std::vector<HookCommand>& out) {
    if (isOurs(value)) {
        const std::string& command = *value.get("command")->stringValue();
        out.push_back({agent, command.substr(command.rfind(' ') + 1), command});
    }
    if (const auto* members = value.objectPairs())
        for (const auto& member : *members) collectCommands(member.value, agent, out);
    if (const auto* elements = value.arrayValue())
        for (const auto& element : *elements) collectCommands(element, agent, out);
}

// One payload that every agent's adapter reads as a call of chat "e2e-<agent>".
std::string payloadFor(AgentKind agent) {
    std::string id = "e2e-" + std::string(cliName(agent));
    return R"({"session_id":")" + id + R"(","conversation_id":")" + id + R"(","conversationId":")" + id +
           R"(","cwd":"/tmp"})";
}

class ConnectionManagerEndToEndTest : public ::testing::Test {
protected:
    ConnectionManagerEndToEndTest() {
        for (const char* folder : {".claude", ".codex", ".cursor", ".gemini/antigravity"})
            fs::create_directories(home / folder);
    }

    // The commands in the four settings files: every catalog entry and Claude Code's status line.
    std::vector<HookCommand> writtenCommands() {
        std::vector<HookCommand> commands;
        for (AgentKind agent : kAllAgents) {
            auto document = JSONValue::parse(testing::readTextFile(HookConfigEditor::forAgent(agent).configURL(home)));
            EXPECT_TRUE(document.ok()) << cliName(agent);
            if (document.ok()) collectCommands(*document, agent, commands);
        }
        EXPECT_EQ(commands.size(), 10u + 1 + 10 + 9 + 4);
        return commands;
    }

    HookRun run(const HookCommand& hook, std::map<std::string, std::string> environment = {}) {
        environment["QUILLARO_HOME"] = home.string();
        ChildProcess shell({"/bin/sh", "-c", hook.command}, environment);
        EXPECT_TRUE(shell.started());
        shell.send(payloadFor(hook.agent));
        shell.closeInput();
        HookRun result;
        result.output = shell.readToEnd(60);
        result.exitCode = shell.exitCode();
        return result;
    }

    // With nothing listening, every command prints its agent's safe default.
    void expectFailSafeAnswers() {
        for (const auto& hook : writtenCommands()) {
            SCOPED_TRACE(hook.command);
            HookRun result = run(hook);
            EXPECT_EQ(result.exitCode, 0);
            std::string failSafe = Adapters::adapter(hook.agent).failSafe(hook.event).stdoutText;
            if (hook.event == "StatusLine") failSafe.clear();  // only recorded, never sent
            EXPECT_EQ(result.output, failSafe.empty() ? "" : failSafe + "\n");
        }
    }

    testing::TempDir root;
    const fs::path home = root / "it's a home";
    const QuillaroPaths paths{home};
};

TEST_F(ConnectionManagerEndToEndTest, EveryWrittenCommandReachesTheHookChannel) {
    ConnectionManager manager(paths, AgentDetector(home, {}, {}), fs::path(QV_BIN_DIR) / "quillaro-hook");
    for (AgentKind agent : kAllAgents) {
        auto change = manager.connect(agent, true);
        ASSERT_TRUE(change.ok()) << change.error().message;
    }
    auto secret = paths.loadOrCreateSecret();
    ASSERT_TRUE(secret.ok());
    HookServer server(paths, *secret, [](const HookRequest& request, const ClientProbe&) {
        return HookResponse{HookOutput{"answer:" + request.agent + ":" + request.event, 0}};
    });
    ASSERT_TRUE(server.start().ok());
    for (const auto& hook : writtenCommands()) {
        SCOPED_TRACE(hook.command);
        HookRun result = run(hook);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, hook.event == "StatusLine"
                                     ? ""
                                     : "answer:" + std::string(cliName(hook.agent)) + ":" + hook.event + "\n");
    }
    server.stop();
    expectFailSafeAnswers();
}

// The same through quillaro-service-host: its connect and status commands,
// the session service hearing every agent, then the service stopped.
TEST_F(ConnectionManagerEndToEndTest, ServiceHostConnectsEveryAgentAndHearsItsHooks) {
    // Gating paused, so that no permission request waits for an answer.
    GatingPolicy gating = GatingPolicy::defaults();
    gating.paused = true;
    JSONValue settings = JSONValue::object();
    settings.set("gating", toJSON(gating));
    ASSERT_TRUE(paths.ensureDirectories().ok());
    testing::writeTextFile(paths.settingsFile(), settings.compact());

    // The agents' files lie in the test's home too.
    ChildProcess host({std::string(QV_BIN_DIR) + "/quillaro-service-host", "--home", home.string()},
                      {{"HOME", home.string()}});
    ASSERT_TRUE(host.started());
    ASSERT_EQ(host.readLine(20), "ready");
    // The host's answer to a command; alert lines may come in between.
    auto reply = [&](const std::string& command) {
        host.send(command + "\n");
        while (auto line = host.readLine(20)) {
            auto value = JSONValue::parse(*line);
            EXPECT_TRUE(value.ok()) << *line;
            if (value.ok() && !value->get("alert")) return *value;
        }
        ADD_FAILURE() << "no answer to " << command;
        return JSONValue();
    };

    for (AgentKind agent : kAllAgents) {
        JSONValue line = reply("connect " + std::string(cliName(agent)));
        ASSERT_TRUE(line.get("connected")) << line.compact();
        EXPECT_EQ(*line.get("connected"), toJSON(agent));
        EXPECT_EQ(*line.get("status")->get("state"), JSONValue::string("connected"));
    }
    JSONValue all = reply("status");
    ASSERT_TRUE(all.isArray());
    ASSERT_EQ(all.arrayValue()->size(), 4u);
    for (const auto& status : *all.arrayValue()) EXPECT_EQ(*status.get("state"), JSONValue::string("connected"));
    EXPECT_TRUE(reply("connect gemini").get("error"));

    for (const auto& hook : writtenCommands()) {
        SCOPED_TRACE(hook.command);
        EXPECT_EQ(run(hook, {{"QUILLARO_NO_HOLD", "1"}}).exitCode, 0);
    }
    const std::string sessions = reply("sessions").compact();
    for (AgentKind agent : kAllAgents)
        EXPECT_NE(sessions.find(R"({"agent":")" + std::string(cliName(agent)) + R"(","id":"e2e-)" +
                                std::string(cliName(agent)) + R"("})"),
                  std::string::npos)
            << sessions;

    JSONValue disconnected = reply("disconnect cursor");
    EXPECT_EQ(*disconnected.get("disconnected"), JSONValue::string("cursor"));
    EXPECT_EQ(*disconnected.get("status")->get("state"), JSONValue::string("disconnected"));
    EXPECT_EQ(*reply("connect cursor").get("status")->get("state"), JSONValue::string("connected"));

    host.send("quit\n");
    EXPECT_EQ(host.exitCode(), 0);
    expectFailSafeAnswers();
}

}  // namespace
}  // namespace quillaro
