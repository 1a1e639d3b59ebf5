// The real quillaro-hook from build/bin, run as an agent runs it: under a
// parent process named after the agent, with the hook's JSON on standard
// input, talking to a listener at the real socket path.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/base/clock.h"
#include "core/hook/hook_wire.h"
#include "core/hook/payload_limits.h"
#include "core/model/quillaro_paths.h"
#include "support/as_root.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::readTextFile;
using testing::writeTextFile;

const std::string kHelper = std::string(QV_BIN_DIR) + "/quillaro-hook";

// Stands in for the service: accepts every connection, keeps each request and
// answers it as told: with an output, never, or by closing at once.
class TestListener {
public:
    enum class Mode { answer, hang, close };

    explicit TestListener(const QuillaroPaths& paths) {
        EXPECT_TRUE(paths.ensureDirectories().ok());
        auto address = Wire::makeAddress(paths.socketPath());
        ::unlink(paths.socketPath().c_str());  // a socket left by an earlier listener
        socket_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        EXPECT_TRUE(address && ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&*address), sizeof *address) == 0 &&
                    ::listen(socket_.get(), 16) == 0);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestListener() {
        stopping_ = true;
        ::shutdown(socket_.get(), SHUT_RDWR);
        thread_.join();
    }

    void answerWith(HookOutput output, double delay = 0) {
        std::lock_guard lock(mutex_);
        mode_ = Mode::answer;
        output_ = std::move(output);
        delay_ = delay;
    }
    void setMode(Mode mode) {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    std::vector<DecodedRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        std::vector<ScopedFd> held;
        while (!stopping_) {
            ScopedFd connection(::accept(socket_.get(), nullptr, nullptr));
            if (connection.get() < 0) continue;
            Mode mode;
            HookOutput output;
            double delay;
            {
                std::lock_guard lock(mutex_);
                mode = mode_;
                output = output_;
                delay = delay_;
            }
            if (mode == Mode::close) continue;
            auto line = Wire::readLine(connection.get(), 10);
            if (auto decoded = line ? Wire::decode(*line) : std::nullopt) {
                std::lock_guard lock(mutex_);
                requests_.push_back(std::move(*decoded));
            }
            if (mode == Mode::hang) {
                held.push_back(std::move(connection));
                continue;
            }
            if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            Wire::writeAll(connection.get(), Wire::encode(HookResponse{output}));
        }
    }

    ScopedFd socket_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    Mode mode_ = Mode::answer;
    HookOutput output_;
    double delay_ = 0;
    std::vector<DecodedRequest> requests_;
};

struct RunResult {
    std::string output;
    std::string errors;  // standard error
    int exitCode = -1;
    double seconds = 0;
    pid_t parent = 0;  // the process standing in for the agent
};

class QuillaroHookTest : public ::testing::Test {
protected:
    QuillaroHookTest() { ::signal(SIGPIPE, SIG_IGN); }

    QuillaroPaths paths() const { return QuillaroPaths(home_.path()); }
    fs::path stateFile(const std::string& name) const { return paths().appSupport() / name; }
    std::string makeSecret() { return *paths().loadOrCreateSecret(); }

    // Runs the helper with `args` under a shell named `parentName` (a copy of
    // dash, so that the helper finds it as the agent), feeding `input`; its
    // standard input stays open until it exits while `keepInputOpen` is set.
    RunResult run(std::vector<std::string> args, const std::string& input, std::vector<std::string> environment = {},
                  const std::string& parentName = "claude") {
        fs::path parent = programs_.path() / parentName;
        if (!fs::exists(parent)) fs::copy_file("/bin/dash", parent);
        std::vector<std::string> argv{parentName, "-c", "\"$0\" \"$@\"; exit $?", kHelper};
        argv.insert(argv.end(), args.begin(), args.end());
        if (std::none_of(environment.begin(), environment.end(), [](const std::string& e) { return e.starts_with("QUILLARO_HOME="); }))
            environment.push_back("QUILLARO_HOME=" + home_.path().string());
        environment.push_back("PATH=/usr/bin:/bin");

        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<char*> argp, envp;
        for (auto& a : argv) argp.push_back(a.data());
        for (auto& e : environment) envp.push_back(e.data());
        argp.push_back(nullptr);
        envp.push_back(nullptr);

        RunResult result;
        double started = monotonicSeconds();
        EXPECT_EQ(::posix_spawn(&result.parent, parent.c_str(), &actions, nullptr, argp.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The helper reads all of its input before it writes anything. A
        // slow writer gives it in pieces, each after a pause.
        const std::vector<std::string> pieces = slowPieces.empty() ? std::vector<std::string>{input} : slowPieces;
        for (const std::string& piece : pieces) {
            if (!slowPieces.empty()) std::this_thread::sleep_for(std::chrono::duration<double>(slowPause));
            for (size_t done = 0; done < piece.size();) {
                ssize_t n = ::write(in[1], piece.data() + done, piece.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
        }
        if (!keepInputOpen) ::close(in[1]);
        char buffer[65536];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<size_t>(n));
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) result.errors.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        ::close(err[0]);
        if (keepInputOpen) ::close(in[1]);
        int status = 0;
        ::waitpid(result.parent, &status, 0);
        result.seconds = monotonicSeconds() - started;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    TempDir home_{"qv-hook"};
    TempDir programs_{"qv-agents"};
    bool keepInputOpen = false;
    // When set, the input written in place of run()'s own, each piece after `slowPause` seconds.
    std::vector<std::string> slowPieces;
    double slowPause = 0;
};

JSONValue parse(const std::string& text) {
    auto value = JSONValue::parse(text);
    EXPECT_TRUE(value.ok()) << text;
    return value.ok() ? *value : JSONValue();
}

TEST_F(QuillaroHookTest, PrintsEachAgentsAnswerAndItsExitCode) {
    struct Case {
        const char* agent;
        const char* event;
        HookOutput answer;
        std::string printed;
        int exitCode;
    };
    const Case cases[] = {
        {"claude", "PreToolUse", {R"({"decision":"block"})", 0}, "{\"decision\":\"block\"}\n", 0},
        {"codex", "Stop", {"", 0}, "", 0},
        {"cursor", "beforeShellExecution", {R"({"permission":"deny"})", 2}, "{\"permission\":\"deny\"}\n", 0},
        {"antigravity", "PreToolUse", {"refused", 1}, "refused\n", 1},
    };
    std::string secret = makeSecret();
    TestListener listener(paths());
    for (const auto& c : cases) {
        listener.answerWith(c.answer);
        const std::string input = R"({"session_id":"s1","tool_input":{"command":"ls /tmp"}})";
        RunResult result = run({"--agent", c.agent, "--event", c.event}, input, {"TERM_PROGRAM=vscode"}, c.agent);
        EXPECT_EQ(result.output, c.printed) << c.agent;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.agent;

        ASSERT_FALSE(listener.requests().empty()) << c.agent;
        DecodedRequest received = listener.requests().back();
        EXPECT_EQ(received.secret, secret);
        EXPECT_EQ(received.request.agent, c.agent);
        EXPECT_EQ(received.request.event, c.event);
        EXPECT_EQ(*received.request.payload, parse(input));
        EXPECT_GT(received.request.pid, 0);
        EXPECT_NE(received.request.pid, result.parent);
        EXPECT_EQ(received.request.agentPid, result.parent);
        EXPECT_EQ(received.request.host, "code");
        EXPECT_FALSE(received.request.noHold);
    }
    EXPECT_EQ(listener.requests().size(), std::size(cases));
}

TEST_F(QuillaroHookTest, TrimsLongStringsBeforeSending) {
    makeSecret();
    TestListener listener(paths());
    listener.answerWith({});
    const std::string thumbs = "\U0001F44D\U0001F3FD";  // one character of two code points
    auto repeat = [](const std::string& unit, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += unit;
        return text;
    };
    const std::string longKey(50'001, 'k');
    JSONValue payload = JSONValue::object();
    payload.set("tool_response", JSONValue::string(repeat("x", 2000)));
    payload.set("tool_output", JSONValue::string(repeat("y", 2001)));
    payload.set("output", JSONValue::array({JSONValue::string(repeat(thumbs, 2001)),
                                            parse(R"({"deep":")" + repeat("d", 2500) + R"(","n":7})")}));
    payload.set("prompt", JSONValue::string(repeat("z", 60'000)));
    payload.set(longKey, JSONValue::string("short"));
    payload.set("flag", JSONValue::boolean(true));

    RunResult result = run({"--agent", "claude", "--event", "PostToolUse"}, payload.compact());
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(listener.requests().size(), 1u);
    const JSONValue sent = *listener.requests()[0].request.payload;
    EXPECT_EQ(*sent.get("tool_response")->stringValue(), repeat("x", 2000));
    EXPECT_EQ(*sent.get("tool_output")->stringValue(), repeat("y", 2000) + "\u2026");
    const auto& output = *sent.get("output")->arrayValue();
    EXPECT_EQ(*output[0].stringValue(), repeat(thumbs, 2000) + "\u2026");
    EXPECT_EQ(*output[1].get("deep")->stringValue(), repeat("d", 2000) + "\u2026");
    EXPECT_EQ(*output[1].get("n")->int64Value(), 7);
    EXPECT_EQ(*sent.get("prompt")->stringValue(), repeat("z", 50'000) + "\u2026");
    // What the application reads as cut on its way (and never allows unseen).
    EXPECT_TRUE(PayloadLimits::holdsCutText(*sent.get("prompt")->stringValue()));
    EXPECT_FALSE(PayloadLimits::holdsCutText(*sent.get("tool_output")->stringValue()));
    EXPECT_EQ(*sent.get(longKey)->stringValue(), "short");
    EXPECT_EQ(sent.get("flag")->boolValue(), true);
}

TEST_F(QuillaroHookTest, MarksRunsThatMustNotBeHeld) {
    makeSecret();
    TestListener listener(paths());
    listener.answerWith({});
    const std::string input = R"({"session_id":"s1"})";
    // Present with an empty value still counts.
    run({"--agent", "claude", "--event", "Stop"}, input, {"QUILLARO_NO_HOLD="});
    // "-p" lands among the agent process's own arguments: a headless Claude Code run.
    run({"--agent", "claude", "--event", "Stop", "-p"}, input);
    // For Codex the parent's "-c" takes the script as its value; "exec" is not there, so not headless.
    run({"--agent", "codex", "--event", "Stop"}, input, {}, "codex");
    auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].request.noHold);
    EXPECT_TRUE(requests[1].request.noHold);
    EXPECT_FALSE(requests[2].request.noHold);
    EXPECT_EQ(requests[2].request.host, std::nullopt);
}

// Only a call that may be held can have its command judged or be spared a
// hold nobody would answer: it carries what the gating may read of the
// agent's environment (never a secret) and whether nobody watches the run;
// every other call goes without them.
TEST_F(QuillaroHookTest, PassesTheAgentsEnvironmentAndRunOnlyWithCallsThatMayBeHeld) {
    makeSecret();
    TestListener listener(paths());
    listener.answerWith({});
    struct Case {
        const char* agent;
        const char* event;
        bool passed;
    };
    const Case cases[] = {
        {"claude", "PostToolUse", false},      {"claude", "PermissionRequest", true},
        {"claude", "Stop", true},              {"codex", "PreToolUse", false},
        {"cursor", "postToolUse", false},      {"cursor", "beforeShellExecution", true},
        {"antigravity", "PostToolUse", false}, {"antigravity", "PreToolUse", true},
    };
    const std::vector<std::string> environment{"EDITOR=nvim", "GIT_ASKPASS=/usr/bin/askpass", "GITHUB_TOKEN=ghp_1",
                                               "QUILLARO_NO_HOLD=1"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.agent) + " " + c.event);
        // The agents' own recordings where there are some.
        const fs::path recorded = fs::path(QV_FIXTURES_DIR) / "agents" / c.agent / (std::string(c.event) + ".json");
        const std::string input = fs::exists(recorded) ? readTextFile(recorded) : R"({"session_id":"s1"})";
        const size_t before = listener.requests().size();
        run({"--agent", c.agent, "--event", c.event}, input, environment, c.agent);
        ASSERT_EQ(listener.requests().size(), before + 1);
        EXPECT_EQ(listener.requests().back().request.noHold, c.passed);
        const AgentEnvironment sent = listener.requests().back().request.environment;
        if (!c.passed) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_EQ(environmentValue(sent, "EDITOR"), "nvim");
        EXPECT_EQ(environmentValue(sent, "PATH"), "/usr/bin:/bin");
        EXPECT_EQ(environmentValue(sent, "GIT_ASKPASS"), "");  // judged by its name alone
        EXPECT_FALSE(sent.contains("GITHUB_TOKEN"));
    }
}

TEST_F(QuillaroHookTest, GivesTheSafeAnswerWhenNoServiceAnswers) {
    const std::string input = R"({"session_id":"s1"})";
    const std::vector<std::string> cursor{"--agent", "cursor", "--event", "preToolUse"};
    const std::string ask = "{\"permission\":\"ask\"}\n";

    // Nothing listens, and no secret either.
    RunResult nothing = run(cursor, input, {}, "cursor");
    EXPECT_EQ(nothing.output, ask);
    EXPECT_EQ(nothing.exitCode, 0);
    // Claude Code's safe answer is silence.
    RunResult silent = run({"--agent", "claude", "--event", "PreToolUse"}, input);
    EXPECT_EQ(silent.output, "");
    EXPECT_EQ(silent.exitCode, 0);

    makeSecret();
    {
        TestListener listener(paths());
        listener.setMode(TestListener::Mode::close);
        EXPECT_EQ(run(cursor, input, {}, "cursor").output, ask);

        // A fire-and-forget event waits one second for an answer, then goes on.
        listener.setMode(TestListener::Mode::hang);
        RunResult hung = run({"--agent", "cursor", "--event", "sessionEnd"}, input, {}, "cursor");
        EXPECT_EQ(hung.output, "{}\n");
        EXPECT_GE(hung.seconds, 0.9);
        EXPECT_LT(hung.seconds, 30);
        EXPECT_EQ(listener.requests().size(), 1u);

        // So does every other event the service never holds, a little longer.
        RunResult unheld = run({"--agent", "cursor", "--event", "preToolUse"}, input, {}, "cursor");
        EXPECT_EQ(unheld.output, ask);
        EXPECT_GE(unheld.seconds, 1.9);
        EXPECT_LT(unheld.seconds, 30);

        // An event that may be held waits longer than that.
        listener.answerWith({"late", 0}, 1.5);
        EXPECT_EQ(run({"--agent", "claude", "--event", "PermissionRequest"}, input).output, "late\n");
    }
    // A socket file that nobody serves any more.
    EXPECT_TRUE(fs::exists(paths().socketPath()));
    EXPECT_EQ(run(cursor, input, {}, "cursor").output, ask);

    // With a listener but without the secret, nothing is sent.
    fs::remove(paths().secretFile());
    TestListener listener(paths());
    EXPECT_EQ(run(cursor, input, {}, "cursor").output, ask);
    EXPECT_TRUE(listener.requests().empty());
}

TEST_F(QuillaroHookTest, NeverTalksToAListenerOfAnotherUser) {
    if (!testing::runsAsRoot()) return;
    makeSecret();
    ASSERT_TRUE(paths().ensureDirectories().ok());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        // Bound as root, listening as "nobody": the peer credentials are those of listen().
        auto address = Wire::makeAddress(paths().socketPath());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (!address || ::bind(fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0) ::_exit(1);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 4) != 0) ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        const char answer[] = "{\"v\":1,\"stdout\":\"{\\\"permission\\\":\\\"allow\\\"}\",\"exit\":0}\n";
        for (;;) {
            int connection = ::accept(fd, nullptr, nullptr);
            if (connection < 0) ::_exit(0);
            (void)!::write(connection, answer, sizeof answer - 1);
            ::close(connection);
        }
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    RunResult result = run({"--agent", "cursor", "--event", "preToolUse"}, R"({"session_id":"s1"})", {}, "cursor");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(result.output, "{\"permission\":\"ask\"}\n");
}

// A person gets one line on standard error; standard output and the exit
// status stay what an agent needs.
TEST_F(QuillaroHookTest, BadArgumentsAreToldOnStandardErrorOnly) {
    makeSecret();
    TestListener listener(paths());
    listener.answerWith({"answered", 0});
    const std::string usage = "usage: quillaro-hook --agent claude|codex|cursor|antigravity --event EVENT < hook.json\n";
    auto unknownAgent = [](const std::string& name) {
        return "quillaro-hook: unknown agent \"" + name + "\"; the agents are claude, codex, cursor and antigravity.\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string told;
    };
    const Case cases[] = {
        {{}, usage},
        {{"--help"}, usage},
        {{"--agent", "claude", "--event", "Stop", "-h"}, usage},
        {{"--agent", "claude"}, usage},
        {{"--event", "Stop"}, usage},
        {{"--agent=claude", "--event", "Stop"}, usage},
        {{"--event", "Stop", "--agent"}, usage},
        {{"--agent", "claude", "--event"}, usage},
        {{"--agent", "Claude", "--event", "Stop"}, unknownAgent("Claude")},
        {{"--agent", "gemini", "--event", "Stop"}, unknownAgent("gemini")},
    };
    for (const auto& c : cases) {
        RunResult result = run(c.args, R"({"session_id":"s1"})");
        EXPECT_EQ(result.output, "") << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.errors, c.told) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(c.args);
    }
    EXPECT_TRUE(listener.requests().empty());

    // The first occurrence of a flag counts; a known event says nothing.
    RunResult first = run({"--agent", "codex", "--agent", "claude", "--event", "Stop"}, "{}");
    EXPECT_EQ(first.output, "answered\n");
    EXPECT_EQ(first.errors, "");
    ASSERT_EQ(listener.requests().size(), 1u);
    EXPECT_EQ(listener.requests()[0].request.agent, "codex");

    // An event Quillaro does not install is passed on all the same.
    RunResult unknownEvent = run({"--agent", "claude", "--event", "BeforeLunch"}, "{}");
    EXPECT_EQ(unknownEvent.output, "answered\n");
    EXPECT_EQ(unknownEvent.errors,
              "quillaro-hook: Quillaro does not install the event \"BeforeLunch\" for claude; it is passed on all the "
              "same.\n");
    EXPECT_EQ(listener.requests().size(), 2u);
}

// Some agents keep standard input open after writing the hook.
TEST_F(QuillaroHookTest, ReadsOneWholeObjectAndGivesUpOnlyWhenTheInputFallsSilent) {
    makeSecret();
    TestListener listener(paths());
    listener.answerWith({"answered", 0});
    keepInputOpen = true;
    // Braces and quotes inside a text do not end the object early.
    const std::string whole = R"( {"session_id":"s1","tool_input":{"a":"}{\"]","b":[{}]}})";
    RunResult answered = run({"--agent", "claude", "--event", "PostToolUse"}, whole);
    EXPECT_EQ(answered.output, "answered\n");
    ASSERT_EQ(listener.requests().size(), 1u);
    EXPECT_EQ(*listener.requests()[0].request.payload, parse(whole));

    // Half an object that never ends: the safe answer, nothing sent.
    RunResult half = run({"--agent", "cursor", "--event", "preToolUse"}, R"({"conversation_id":"c1","command":"ls)", {},
                         "cursor");
    EXPECT_EQ(half.output, "{\"permission\":\"ask\"}\n");
    EXPECT_GE(half.seconds, 1.9);
    EXPECT_LT(half.seconds, 30);
    EXPECT_EQ(listener.requests().size(), 1u);

    // A writer slow to start and slow between its pieces, never 2 seconds
    // without a byte, is heard out however long the whole takes.
    slowPause = 1.2;
    slowPieces = {R"({"session_id":"s2",)", R"("tool_input":{"command":"ls"}})"};
    RunResult slow = run({"--agent", "claude", "--event", "PostToolUse"}, "");
    EXPECT_EQ(slow.output, "answered\n");
    EXPECT_GE(slow.seconds, 2.4);
    ASSERT_EQ(listener.requests().size(), 2u);
    EXPECT_EQ(*listener.requests()[1].request.payload, parse(slowPieces[0] + slowPieces[1]));

    // An agent on a loaded machine may take longer than the idle time to
    // write its first byte: it is still heard.
    slowPause = 2.5;
    slowPieces = {R"({"conversation_id":"c2","tool_name":"Shell"})"};
    RunResult late = run({"--agent", "cursor", "--event", "postToolUse"}, "", {}, "cursor");
    EXPECT_EQ(late.output, "answered\n");
    ASSERT_EQ(listener.requests().size(), 3u);
    EXPECT_EQ(*listener.requests()[2].request.payload, parse(slowPieces[0]));

    // One that never writes is not waited for without end.
    slowPieces.clear();
    RunResult silent = run({"--agent", "cursor", "--event", "preToolUse"}, "", {}, "cursor");
    EXPECT_EQ(silent.output, "{\"permission\":\"ask\"}\n");
    EXPECT_GE(silent.seconds, 9.9);
    EXPECT_LT(silent.seconds, 30);
    EXPECT_EQ(listener.requests().size(), 3u);
}

// Every reason for a safe answer lands in the trace, and no payload with it.
TEST_F(QuillaroHookTest, InputThatIsNotAnObjectGetsTheSafeAnswerUnasked) {
    makeSecret();
    TestListener listener(paths());
    listener.answerWith({"answered", 0});
    writeTextFile(stateFile("debug-hooks"), "");
    const char* inputs[] = {"", "[1,2]", "not json", "\"text\"", "{\"a\":1} trailing"};
    for (const char* input : inputs) {
        RunResult result = run({"--agent", "antigravity", "--event", "Stop"}, input, {}, "antigravity");
        EXPECT_EQ(result.output, "{\"decision\":\"stop\"}\n") << input;
        EXPECT_EQ(result.exitCode, 0) << input;
    }
    EXPECT_TRUE(listener.requests().empty());
    size_t lines = 0;
    const std::string text = readTextFile(stateFile("hook-debug.jsonl"));
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
        JSONValue line = parse(text.substr(start, end - start));
        EXPECT_EQ(*line.get("fallback"), JSONValue::string("Standard input did not hold one JSON object."));
        EXPECT_FALSE(line.get("payload"));
    }
    EXPECT_EQ(lines, std::size(inputs));
}

TEST_F(QuillaroHookTest, DebugTraceTellsWhyTheServiceWasNotAsked) {
    ASSERT_TRUE(paths().ensureDirectories().ok());
    writeTextFile(stateFile("debug-hooks"), "");
    {
        TestListener listener(paths());
        run({"--agent", "claude", "--event", "Stop"}, R"({"session_id":"s1"})");
        EXPECT_TRUE(listener.requests().empty());
    }
    makeSecret();
    ::unlink(paths().socketPath().c_str());
    run({"--agent", "claude", "--event", "Stop"}, R"({"session_id":"s2"})");
    std::vector<std::string> reasons;
    std::string text = readTextFile(stateFile("hook-debug.jsonl"));
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        JSONValue line = parse(text.substr(start, end - start));
        if (const JSONValue* reason = line.get("fallback")) reasons.push_back(*reason->stringValue());
    }
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_NE(reasons[0].find(paths().secretFile().string()), std::string::npos) << reasons[0];
    EXPECT_NE(reasons[1].find("Quillaro is not answering at " + paths().socketPath()), std::string::npos) << reasons[1];
}

TEST_F(QuillaroHookTest, StatusLineRecordsTheLimitsAndPrintsNothing) {
    // No secret and no service: the status line needs neither.
    const std::string input = R"({"model":{"id":"m"},"rate_limits":{"five_hour":{"used_percentage":12,"resets_at":4102444800}}})";
    RunResult result = run({"--agent", "claude", "--event", "StatusLine"}, input);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitCode, 0);
    fs::path limits = paths().claudeLimitsFile();
    struct stat st{};
    ASSERT_EQ(::stat(limits.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    JSONValue stored = parse(readTextFile(limits));
    EXPECT_EQ(*stored.get("rate_limits"), *parse(input).get("rate_limits"));
    double at = *stored.get("at")->doubleValue();
    EXPECT_NEAR(at, SystemClock::shared().now(), 60);
}

TEST_F(QuillaroHookTest, DebugTraceStaysPrivateAndHoldsTheSentPayload) {
    std::string secret = makeSecret();
    TestListener listener(paths());
    listener.answerWith({});
    writeTextFile(stateFile("debug-hooks"), "");
    const std::string longText(3000, 'r');
    run({"--agent", "claude", "--event", "PostToolUse"}, R"({"session_id":"s1","tool_response":")" + longText + "\"}");
    run({"--agent", "claude", "--event", "StatusLine"}, R"({"rate_limits":{}})");

    fs::path trace = stateFile("hook-debug.jsonl");
    struct stat st{};
    ASSERT_EQ(::lstat(trace.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text = readTextFile(trace);
    EXPECT_EQ(text.find(secret), std::string::npos);
    size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    JSONValue first = parse(text.substr(0, newline));
    EXPECT_EQ(*first.get("agent")->stringValue(), "claude");
    EXPECT_EQ(*first.get("event")->stringValue(), "PostToolUse");
    EXPECT_NEAR(*first.get("time")->doubleValue(), SystemClock::shared().now(), 60);
    EXPECT_EQ(*first.get("payload"), *listener.requests().at(0).request.payload);
    EXPECT_EQ(*parse(text.substr(newline + 1)).get("event")->stringValue(), "StatusLine");

    // A trace that is a link is refused; the file it points at stays as it was.
    fs::remove(trace);
    writeTextFile(home_ / "elsewhere", "untouched");
    fs::create_symlink(home_ / "elsewhere", trace);
    run({"--agent", "claude", "--event", "Stop"}, "{}");
    EXPECT_EQ(readTextFile(home_ / "elsewhere"), "untouched");
}

TEST_F(QuillaroHookTest, DebugTraceStaysInTheStateFolderWhenTheSocketMovesToTmp) {
    TempDir longHome{"qv-hook-" + std::string(90, 'h')};
    QuillaroPaths far(longHome.path());
    ASSERT_TRUE(far.usesSocketFallback());
    ASSERT_TRUE(far.ensureDirectories().ok());
    writeTextFile(far.appSupport() / "debug-hooks", "");
    RunResult result = run({"--agent", "claude", "--event", "Stop"}, R"({"session_id":"s1"})",
                           {"QUILLARO_HOME=" + longHome.path().string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::exists(far.appSupport() / "hook-debug.jsonl"));
}

// Every tool call starts the helper, so it is a static program: the kernel
// starts it without the dynamic loader and it maps no shared library (ICU's
// grapheme rules are linked in, as TrimsLongStringsBeforeSending uses them).
TEST(QuillaroHookStartTest, LoadsNoSharedLibrary) {
    const std::string image = readTextFile(kHelper);
    Elf64_Ehdr header{};
    ASSERT_GE(image.size(), sizeof header);
    std::memcpy(&header, image.data(), sizeof header);
    ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(header.e_ident), SELFMAG), ELFMAG);
    ASSERT_GE(image.size(), header.e_phoff + size_t{header.e_phnum} * sizeof(Elf64_Phdr));
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        EXPECT_NE(segment.p_type, PT_INTERP) << "the helper asks for the dynamic loader";
        EXPECT_NE(segment.p_type, PT_DYNAMIC) << "the helper has a dynamic section";
    }
}

// Connecting an agent copies the helper into the state folder: it carries
// ICU's grapheme rules and not the 30 MB of locale data beside them.
TEST(QuillaroHookStartTest, CarriesNoLocaleData) {
    const std::string image = readTextFile(kHelper);
    EXPECT_LT(image.size(), 8u << 20);
    EXPECT_EQ(image.find("/af_ZA.res"), std::string::npos);
}

}  // namespace
}  // namespace quillaro
