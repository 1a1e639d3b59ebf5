// Connects all four agents in a test home whose path holds a space and a
// quote, then runs every command written into their settings files the way
// the agents do, through /bin/sh -c, and checks that the installed copy of
// the real quillaro-hook answers: through the hook channel while the server
// runs, with each agent's safe default once it has stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/connections/connection_manager.h"
#include "core/hook/adapters.h"
#include "core/hook/hook_server.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;

struct HookCommand {
    AgentKind agent;
    std::string event;
    std::string command;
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

struct ShellRun {
    std::string output;
    int exitCode = -1;
};

// Runs `command` with /bin/sh -c in an environment of only QUILLARO_HOME and PATH.
ShellRun runShell(const std::string& command, const std::string& input, const fs::path& home) {
    int in[2], out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string homeVariable = "QUILLARO_HOME=" + home.string();
    std::string pathVariable = "PATH=/usr/bin:/bin";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    char* envp[] = {homeVariable.data(), pathVariable.data(), nullptr};
    pid_t child = 0;
    EXPECT_EQ(::posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    ShellRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ConnectionManagerEndToEndTest, EveryWrittenCommandReachesTheInstalledHelper) {
    ::signal(SIGPIPE, SIG_IGN);
    testing::TempDir root;
    const fs::path home = root / "it's a home";
    const QuillaroPaths paths(home);
    for (const char* folder : {".claude", ".codex", ".cursor", ".gemini/antigravity"})
        fs::create_directories(home / folder);

    ConnectionManager manager(paths, AgentDetector(home, {}, {}), fs::path(QV_BIN_DIR) / "quillaro-hook");
    std::vector<HookCommand> commands;
    for (AgentKind agent : kAllAgents) {
        auto change = manager.connect(agent, true);
        ASSERT_TRUE(change.ok()) << change.error().message;
        collectCommands(*JSONValue::parse(change->after), agent, commands);
        EXPECT_EQ(manager.status(agent, true).state, ConnectionState::connected()) << cliName(agent);
    }
    // Every catalog entry and Claude Code's status line.
    EXPECT_EQ(commands.size(), 10u + 1 + 10 + 9 + 4);

    auto secret = paths.loadOrCreateSecret();
    ASSERT_TRUE(secret.ok());
    HookServer server(paths, *secret, [](const HookRequest& request, const ClientProbe&) {
        return HookResponse{HookOutput{"answer:" + request.agent + ":" + request.event, 0}};
    });
    ASSERT_TRUE(server.start().ok());
    for (const auto& hook : commands) {
        SCOPED_TRACE(hook.command);
        ShellRun run = runShell(hook.command, "{}", home);
        EXPECT_EQ(run.exitCode, 0);
        if (hook.event == "StatusLine")  // only recorded, never sent
            EXPECT_EQ(run.output, "");
        else
            EXPECT_EQ(run.output, "answer:" + std::string(cliName(hook.agent)) + ":" + hook.event + "\n");
    }

    server.stop();
    for (const auto& hook : commands) {
        SCOPED_TRACE(hook.command);
        ShellRun run = runShell(hook.command, "{}", home);
        EXPECT_EQ(run.exitCode, 0);
        std::string failSafe = Adapters::adapter(hook.agent).failSafe(hook.event).stdoutText;
        EXPECT_EQ(run.output, failSafe.empty() ? "" : failSafe + "\n");
    }
}

}  // namespace
}  // namespace quillaro
