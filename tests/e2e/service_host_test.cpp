// quillaro-service-host and quillaro-hook as real processes: where they meet
// (the home rule), how long the host serves, what it tells about expired
// holds and bad command lines, and what a wedged host costs a helper.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "child_process.h"
#include "core/base/clock.h"
#include "core/base/text.h"
#include "core/connections/hook_config_editor.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::string>;

const std::string kHost = std::string(QV_BIN_DIR) + "/quillaro-service-host";
const std::string kHook = std::string(QV_BIN_DIR) + "/quillaro-hook";

// A read-only command in a known folder: the running service lets it
// through, while the safe default without a service asks in Cursor.
constexpr std::string_view kReadOnly =
    R"({"conversation_id":"c1","hook_event_name":"beforeShellExecution","command":"ls -la","cwd":"/srv"})";
const std::string kAllowed = "{\"permission\":\"allow\"}\n";
const std::string kAsk = "{\"permission\":\"ask\"}\n";

JSONValue parsed(const std::string& line) {
    auto value = JSONValue::parse(line);
    EXPECT_TRUE(value.ok()) << line;
    return value.ok() ? *value : JSONValue();
}

struct HookRun {
    std::string output;
    double seconds = 0;
};

// Runs `argv` (the helper, or a shell with a written hook command) with the
// payload on standard input, until it exits.
HookRun runHook(const std::vector<std::string>& argv, std::string_view payload, const Environment& environment) {
    const double start = monotonicSeconds();
    ChildProcess hook(argv, environment);
    EXPECT_TRUE(hook.started());
    hook.send(std::string(payload));
    hook.closeInput();
    HookRun run{hook.readToEnd(60), 0};
    EXPECT_EQ(hook.exitCode(), 0);
    run.seconds = monotonicSeconds() - start;
    return run;
}

HookRun readOnlyCall(const Environment& environment) {
    return runHook({kHook, "--agent", "cursor", "--event", "beforeShellExecution"}, kReadOnly, environment);
}

class ServiceHostTest : public ::testing::Test {
protected:
    // Starts the host and waits for "ready"; HOME is the agents' home.
    std::unique_ptr<ChildProcess> startHost(std::vector<std::string> arguments, Environment environment = {}) {
        arguments.insert(arguments.begin(), kHost);
        environment.emplace("HOME", agents.path().string());
        // In a group of its own: a host stopped by a test is a stopped job, and a
        // group holding one gets a hangup whenever it is left without a parent
        // outside it (the test runner's group often is).
        auto host = std::make_unique<ChildProcess>(arguments, environment, true);
        EXPECT_TRUE(host->started());
        EXPECT_EQ(host->readLine(20), "ready");
        return host;
    }

    // The host's next line that is not an alert.
    JSONValue reply(ChildProcess& host, const std::string& command) {
        host.send(command + "\n");
        while (auto line = host.readLine(20)) {
            JSONValue value = parsed(*line);
            if (!value.get("alert")) return value;
        }
        ADD_FAILURE() << "no answer to " << command.substr(0, 80);
        return JSONValue();
    }

    TempDir agents{"qv-agents"};
    TempDir state{"qv-state"};
};

// QUILLARO_HOME names the home of Quillaro's state for host and helper alike;
// --home says the same explicitly; the agents' files stay in the real home.
TEST_F(ServiceHostTest, HostAndHelperMeetByOneHomeRule) {
    const std::vector<std::vector<std::string>> argumentLists{{}, {"--home", state.path().string()}};
    for (const auto& arguments : argumentLists) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        fs::create_directories(agents / ".cursor");
        auto host = startHost(arguments, {{"QUILLARO_HOME", state.path().string()}});
        const QuillaroPaths paths(state.path());
        EXPECT_TRUE(fs::exists(paths.socketPath()));
        EXPECT_FALSE(fs::exists(QuillaroPaths(agents.path()).appSupport()));

        Environment helper{{"HOME", agents.path().string()}, {"QUILLARO_HOME", state.path().string()}};
        EXPECT_EQ(readOnlyCall(helper).output, kAllowed);

        // Connecting writes into the agent's own file, and the command it
        // writes finds this host from an agent that knows nothing of QUILLARO_HOME.
        JSONValue connected = reply(*host, "connect cursor");
        const fs::path settings = HookConfigEditor::forAgent(AgentKind::cursor).configURL(agents.path());
        ASSERT_TRUE(connected.get("status")) << connected.compact();
        EXPECT_EQ(*connected.get("status")->get("configPath"), JSONValue::string(settings.string()));
        JSONValue hooks = parsed(readTextFile(settings));
        const JSONValue* entries = hooks.get("hooks") ? hooks.get("hooks")->get("beforeShellExecution") : nullptr;
        ASSERT_TRUE(entries && entries->arrayValue() && !entries->arrayValue()->empty()) << hooks.compact();
        const std::string command = *entries->arrayValue()->front().get("command")->stringValue();
        EXPECT_EQ(runHook({"/bin/sh", "-c", command}, kReadOnly, {{"HOME", agents.path().string()}}).output, kAllowed);

        host->send("quit\n");
        EXPECT_EQ(host->exitCode(), 0);
        fs::remove_all(agents / ".cursor");
    }
}

// Each held request keeps a connection open: the host takes all the
// descriptors the system lets it have, not only the usual soft limit.
TEST_F(ServiceHostTest, TakesTheHardLimitOfOpenDescriptors) {
    ChildProcess host({"/usr/bin/prlimit", "--nofile=64:4096", kHost}, {{"HOME", agents.path().string()}}, true);
    ASSERT_EQ(host.readLine(20), "ready");
    const std::string limits = readTextFile("/proc/" + std::to_string(host.pid()) + "/limits");
    EXPECT_NE(limits.find("Max open files            4096                 4096"), std::string::npos) << limits;
    host.send("quit\n");
    EXPECT_EQ(host.exitCode(), 0);
}

// One state folder, one service, however the folder is spelled: through a
// link to it, with "." in its path, or from another network namespace (where
// the abstract socket names of this one are not seen). Its path is long
// enough that the socket falls back to "/tmp/qv-<uid>"; a helper finds the
// one service through any spelling.
TEST_F(ServiceHostTest, OneFolderHoweverSpelledHasOneService) {
    TempDir longState{"qv-state-" + std::string(80, 's')};
    ASSERT_TRUE(QuillaroPaths(longState.path()).usesSocketFallback());
    const fs::path link = agents.path() / "state-link";
    fs::create_symlink(longState.path(), link);
    auto host = startHost({}, {{"QUILLARO_HOME", longState.path().string()}});

    std::vector<std::vector<std::string>> others{{kHost, "--home", link.string()},
                                                 {kHost, "--home", (longState.path() / ".").string()}};
    // Another user than root makes the network namespace inside a user namespace of its own, keeping its uid.
    std::vector<std::string> otherNetwork{"/usr/bin/unshare", "--net"};
    if (::geteuid() != 0) otherNetwork.insert(otherNetwork.begin() + 1, {"--user", "--map-current-user"});
    otherNetwork.insert(otherNetwork.end(), {kHost, "--home", longState.path().string()});
    others.push_back(otherNetwork);
    for (auto argv : others) {
        SCOPED_TRACE(argv.front() + " " + argv.back());
        argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
        ChildProcess second(argv, {{"HOME", agents.path().string()}});
        const std::string output = second.readToEnd(20);
        EXPECT_EQ(second.exitCodeWithin(20), 1) << output;
        EXPECT_NE(output.find("Another Quillaro is already running with the data folder"), std::string::npos) << output;
    }
    for (const fs::path& spelling : {fs::path(longState.path()), link})
        EXPECT_EQ(readOnlyCall({{"HOME", agents.path().string()}, {"QUILLARO_HOME", spelling.string()}}).output, kAllowed)
            << spelling;
    host->send("quit\n");
    EXPECT_EQ(host->exitCode(), 0);
}

// `make run < /dev/null`, `make run &` or a service manager: the end of the
// input ends the commands, not the service. A signal, the hangup of a closed
// terminal among them, ends it cleanly.
TEST_F(ServiceHostTest, KeepsServingAfterItsInputEndsUntilASignal) {
    for (int stopSignal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(stopSignal);
        auto host = startHost({"--home", state.path().string()});
        host->closeInput();
        Environment helper{{"QUILLARO_HOME", state.path().string()}};
        EXPECT_EQ(readOnlyCall(helper).output, kAllowed);
        EXPECT_EQ(readOnlyCall(helper).output, kAllowed);
        host->signal(stopSignal);
        EXPECT_EQ(host->exitCode(), 0);
        EXPECT_FALSE(fs::exists(QuillaroPaths(state.path()).socketPath()));
    }
}

TEST_F(ServiceHostTest, AnExpiredHoldIsReported) {
    const QuillaroPaths paths(state.path());
    ASSERT_TRUE(paths.ensureDirectories().ok());
    writeTextFile(paths.settingsFile(), R"({"permissionTimeoutSeconds":10})");
    auto host = startHost({"--home", state.path().string()});
    const double start = monotonicSeconds();
    HookRun held = runHook({kHook, "--agent", "claude", "--event", "PermissionRequest"},
                           R"({"session_id":"h1","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
                           R"("tool_input":{"command":"make deploy"}})",
                           {{"QUILLARO_HOME", state.path().string()}});
    EXPECT_EQ(held.output, "");  // Claude Code asks in its own prompt
    EXPECT_GE(monotonicSeconds() - start, 9.5);

    JSONValue alert = parsed(*host->readLine());
    ASSERT_TRUE(alert.get("request")) << alert.compact();
    JSONValue expired = parsed(*host->readLine());
    ASSERT_TRUE(expired.get("expired")) << expired.compact();
    EXPECT_EQ(*expired.get("expired"), *alert.get("request"));
    EXPECT_EQ(*expired.get("agent"), JSONValue::string("claude"));
    EXPECT_EQ(*expired.get("session"), JSONValue::string("h1"));
    EXPECT_EQ(*expired.get("title"), JSONValue::string("Run make deploy"));
    EXPECT_NEAR(*expired.get("after")->doubleValue(), 10, 0.1);
    const std::string id = *alert.get("request")->stringValue();
    EXPECT_TRUE(reply(*host, "allow " + id).get("error"));
}

// The state folder deleted, or moved aside for a new empty one, under a
// running host: the folder, its secret, the helper copy and the socket come
// back, the host says so, and the next held request through the helper the
// agent's settings run is alerted and answered.
TEST_F(ServiceHostTest, AStateFolderDeletedOrReplacedIsMadeAgain) {
    const QuillaroPaths paths(state.path());
    const fs::path folder = paths.appSupport();
    fs::create_directories(agents / ".claude");
    writeTextFile(agents / ".claude/settings.json", "{}");
    auto host = startHost({"--home", state.path().string()});
    ASSERT_TRUE(reply(*host, "connect claude").get("status"));
    JSONValue settings = parsed(readTextFile(agents / ".claude/settings.json"));
    const std::string command = *settings.get("hooks")
                                     ->get("PermissionRequest")
                                     ->arrayValue()
                                     ->front()
                                     .get("hooks")
                                     ->arrayValue()
                                     ->front()
                                     .get("command")
                                     ->stringValue();

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"deleted", [&] { fs::remove_all(folder); }},
        {"replaced",
         [&] {
             fs::rename(folder, folder.string() + ".aside");
             fs::create_directory(folder);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        std::optional<std::string> line;
        while ((line = host->readLine(20)) && line->find("\"notice\"") == std::string::npos) {
        }
        ASSERT_TRUE(line) << "the host never said the folder was made again";
        EXPECT_NE(line->find("made again"), std::string::npos) << *line;
        for (const fs::path& written : {paths.settingsFile(), paths.sessionsFile(), paths.activityFile()})
            EXPECT_TRUE(fs::exists(written)) << written << " was not written again";
        for (const fs::path& made : {folder, paths.binDirectory(), paths.backupsDirectory()})
            EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
        EXPECT_EQ(fs::status(paths.secretFile()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(paths.helperPath()).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

        ChildProcess held({"/bin/sh", "-c", command}, {{"HOME", agents.path().string()}});
        held.send(R"({"session_id":"r1","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
                  R"("tool_input":{"command":"make deploy"}})");
        held.closeInput();
        while ((line = host->readLine(20)) && line->find("\"request\"") == std::string::npos) {
        }
        ASSERT_TRUE(line) << "no alert for the held request";
        const std::string id = *parsed(*line).get("request")->stringValue();
        EXPECT_TRUE(reply(*host, "allow " + id).get("answered"));
        EXPECT_EQ(held.readToEnd(20),
                  "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    }
    host->send("quit\n");
    EXPECT_EQ(host->exitCode(), 0);
}

// Every line the host prints is one JSON value in UTF-8, whatever it read.
TEST_F(ServiceHostTest, CommandLinesAreCappedAndRepaired) {
    auto host = startHost({"--home", state.path().string()});
    // Two MiB in pieces, then its line end: one error, once, and nothing kept.
    const std::string piece(256 * 1024, 'x');
    for (int i = 0; i < 8; ++i) host->send(piece);
    host->send("\nstatus cursor\n");
    JSONValue tooLong = parsed(*host->readLine());
    EXPECT_EQ(tooLong.compact(), R"({"error":"A command line is limited to 1 MiB; a longer one was ignored."})");
    EXPECT_EQ(*parsed(*host->readLine()).get("agent"), JSONValue::string("cursor"));
    // A line of exactly 1 MiB, in one piece, is an ordinary (unknown) command.
    host->send(std::string(1024 * 1024, 'y') + "\n");
    EXPECT_NE(host->readLine()->find("Unknown command"), std::string::npos);

    host->send("frobnicate\xff\xfe caf\xc3\xa9\n");
    std::string line = *host->readLine();
    EXPECT_TRUE(isValidUTF8(line)) << line;
    EXPECT_NE(line.find("frobnicate\xef\xbf\xbd"), std::string::npos) << line;
    // A last line without a line end still counts.
    host->send("quit");
    host->closeInput();
    EXPECT_EQ(host->exitCode(), 0);
}

// Stopped with its socket still accepting: a call the service never holds
// costs the agent a short deadline, then its safe default.
TEST_F(ServiceHostTest, AWedgedHostCostsUnheldEventsAShortDeadline) {
    auto host = startHost({"--home", state.path().string()});
    Environment helper{{"QUILLARO_HOME", state.path().string()}};
    host->signal(SIGSTOP);
    struct Case {
        const char* agent;
        const char* event;
        std::string payload;
        std::string safe;
    };
    const Case cases[] = {
        {"cursor", "preToolUse", R"({"conversation_id":"c1","tool_name":"Read"})", kAsk},
        {"claude", "PostToolUse", R"({"session_id":"s1","tool_name":"Read"})", ""},
        {"antigravity", "PostToolUse", R"({"conversationId":"a1"})", "{}\n"},
    };
    for (const auto& c : cases) {
        HookRun run = runHook({kHook, "--agent", c.agent, "--event", c.event}, c.payload, helper);
        EXPECT_EQ(run.output, c.safe) << c.agent;
        EXPECT_GE(run.seconds, 1.9) << c.agent;  // it did reach the wedged socket
        EXPECT_LT(run.seconds, 30) << c.agent;
    }
    host->signal(SIGCONT);
    EXPECT_EQ(readOnlyCall(helper).output, kAllowed);
    host->signal(SIGTERM);
    EXPECT_EQ(host->exitCode(), 0);
}

}  // namespace
}  // namespace quillaro::testing
