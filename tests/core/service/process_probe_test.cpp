#include "core/service/process_probe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/base/serial_queue.h"
#include "core/model/session_store.h"
#include "core/service/chat_notes.h"
#include "core/service/service_event.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// Real processes under agents' names: copies of the shell and of sleep in a
// temporary folder, started by the test and stopped with it.
class ProcessProbeTest : public ::testing::Test {
protected:
    ~ProcessProbeTest() override {
        for (pid_t pid : children_) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // A copy of a system program named `name`.
    fs::path program(const std::string& name, const char* original = "/bin/dash") {
        fs::path copy = dir_ / name;
        if (!fs::exists(copy)) fs::copy_file(original, copy);
        return copy;
    }

    pid_t start(const fs::path& executable, std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Each child leads its own process group, so that stopping it stops its children too.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, executable.c_str(), nullptr, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        children_.push_back(pid);
        // The parent may resume before the kernel has laid out the new arguments.
        for (int attempt = 0; attempt < 500 && ProcessProbe::arguments(pid).value_or(std::vector<std::string>{}).empty(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pid;
    }

    // A shell under `name` whose command keeps it alive with a child.
    pid_t startShell(const std::string& name, const std::string& command, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{name, "-c", command + "; :"};
        args.insert(args.end(), extra.begin(), extra.end());
        return start(program(name), args);
    }

    // The first child of `pid` that runs `leaf`, waiting for it to appear.
    static pid_t childRunning(pid_t pid, const std::string& leaf) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            for (pid_t candidate : ProcessProbe::allProcessIds())
                if (ProcessProbe::parent(candidate) == pid && ProcessProbe::name(candidate) == leaf) return candidate;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "no child " << leaf << " of " << pid;
        return -1;
    }

    void stop(pid_t pid) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        std::erase(children_, pid);
    }

    testing::TempDir dir_{"qv-probe"};
    std::vector<pid_t> children_;
};

TEST_F(ProcessProbeTest, RecognisesAgentsByExecutableArgumentZeroOrName) {
    pid_t claude = startShell("claude", "sleep 30");
    // sleep itself, started under the name "codex": only argv[0] says so.
    pid_t codex = start("/bin/sleep", {"codex", "30"});
    childRunning(claude, "sleep");

    EXPECT_TRUE(ProcessProbe::isRunning(claude, AgentKind::claude));
    EXPECT_FALSE(ProcessProbe::isRunning(claude, AgentKind::codex));
    EXPECT_TRUE(ProcessProbe::isRunning(codex, AgentKind::codex));
    EXPECT_EQ(ProcessProbe::name(codex), "sleep");
    EXPECT_EQ(ProcessProbe::path(claude), (dir_ / "claude").string());
    EXPECT_EQ(ProcessProbe::arguments(codex), (std::vector<std::string>{"codex", "30"}));
    // Found among all of this user's processes too.
    EXPECT_TRUE(ProcessProbe::anyRunning(AgentKind::codex));

    stop(claude);
    EXPECT_FALSE(ProcessProbe::isAlive(claude));
    EXPECT_FALSE(ProcessProbe::isRunning(claude, AgentKind::claude));
    for (pid_t invalid : {0, -1}) {
        EXPECT_FALSE(ProcessProbe::isAlive(invalid));
        EXPECT_FALSE(ProcessProbe::isRunning(invalid, AgentKind::claude));
        EXPECT_FALSE(ProcessProbe::canInterrupt(invalid, AgentKind::claude));
    }
}

TEST_F(ProcessProbeTest, ReadsFactsOfItsOwnProcess) {
    EXPECT_EQ(ProcessProbe::parent(::getpid()), ::getppid());
    EXPECT_EQ(ProcessProbe::path(::getpid()), fs::read_symlink("/proc/self/exe").string());
    EXPECT_TRUE(ProcessProbe::startTime(::getpid()));
    auto ids = ProcessProbe::allProcessIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), ::getpid()), ids.end());
}

// A chat's host is looked up above its agent's process once per process:
// another chat of the same process (a new session in the same run) gets the
// host found, and a chat's next process is looked at anew.
TEST_F(ProcessProbeTest, ChatsTakeTheHostAboveEachAgentProcess) {
    ManualClock clock;
    SessionStore store(clock);
    SerialQueue work("qv-test-work");
    ChatReads reads("qv-test-reads");
    ChatNotes notes(store, clock, work, reads);
    auto chatOf = [&](const std::string& id) {
        const SessionKey key{AgentKind::claude, id};
        store.apply(serviceEvent(key, EventKind::sessionStarted, clock.now()));
        return key;
    };
    auto noted = [&](const SessionKey& key, pid_t agent) {
        notes.note(key, std::nullopt, agent);
        work.sync([] {});
        return store.chat(key)->hostApp;
    };

    // claude left without its parent: adopted by a process that is no application.
    const fs::path hostless = program("claude-adopted", "/bin/sleep");
    const pid_t leaving = start(program("sh"), {"sh", "-c", hostless.string() + " 30 & exit 0"});
    pid_t adopted = -1;
    ASSERT_TRUE(testing::eventually([&] {
        for (pid_t candidate : ProcessProbe::allProcessIds())
            if (ProcessProbe::name(candidate) == "claude-adopted" && ProcessProbe::parent(candidate) != leaving)
                adopted = candidate;
        return adopted > 0;
    }));
    fs::path agent = program("claude");
    const pid_t terminal = startShell("gnome-terminal-server", agent.string() + " -c 'sleep 30; :'");
    const pid_t hosted = childRunning(terminal, "claude");

    const SessionKey first = chatOf("first"), second = chatOf("second"), moved = chatOf("moved");
    EXPECT_EQ(noted(first, hosted), "org.gnome.Terminal");
    EXPECT_EQ(noted(second, hosted), "org.gnome.Terminal");
    EXPECT_EQ(noted(moved, adopted), std::nullopt);
    EXPECT_EQ(noted(moved, adopted), std::nullopt);
    EXPECT_EQ(noted(moved, hosted), "org.gnome.Terminal");
    ::kill(adopted, SIGKILL);
}

TEST_F(ProcessProbeTest, FindsTheAgentAboveWrappers) {
    // claude → sh → sleep: the agent is two steps above sleep.
    pid_t claude = startShell("claude", "sh -c 'sleep 30; :'");
    pid_t sleeper = childRunning(childRunning(claude, "sh"), "sleep");

    EXPECT_EQ(ProcessProbe::agentAncestor(sleeper, AgentKind::claude, 2), claude);
    EXPECT_EQ(ProcessProbe::agentAncestor(sleeper, AgentKind::claude, 8), claude);
    EXPECT_EQ(ProcessProbe::agentAncestor(sleeper, AgentKind::claude, 1), std::nullopt);
    EXPECT_EQ(ProcessProbe::agentAncestor(sleeper, AgentKind::claude, 0), std::nullopt);
    EXPECT_EQ(ProcessProbe::agentAncestor(sleeper, AgentKind::codex, 2), std::nullopt);
    // The process itself is never the answer.
    EXPECT_EQ(ProcessProbe::agentAncestor(claude, AgentKind::claude, 1), std::nullopt);
}

TEST_F(ProcessProbeTest, TellsHeadlessRunsFromTheirArguments) {
    pid_t printing = startShell("claude", "sleep 30", {"claude", "--verbose", "-p"});
    pid_t interactive = startShell("codex", "sleep 30", {"codex"});
    // Here "-c" and its command are the shell's; for Codex they are a config option and its value.
    pid_t exec = startShell("codex", "sleep 30", {"exec"});
    childRunning(printing, "sleep");
    EXPECT_TRUE(ProcessProbe::isHeadless(printing, AgentKind::claude));
    EXPECT_FALSE(ProcessProbe::isHeadless(interactive, AgentKind::codex));
    EXPECT_TRUE(ProcessProbe::isHeadless(exec, AgentKind::codex));
    EXPECT_FALSE(ProcessProbe::isHeadless(printing, AgentKind::cursor));
}

// The answers kept for processes that ended are let go: asking about many
// short-lived agents over a long run keeps only a bounded table.
TEST_F(ProcessProbeTest, AnswersForEndedProcessesAreNotKeptForever) {
    const fs::path sleeper = program("claude", "/bin/sleep");
    for (int i = 0; i < 100; ++i) {
        const pid_t pid = start(sleeper, {"claude", "30"});
        EXPECT_TRUE(ProcessProbe::canInterrupt(pid, AgentKind::claude));
        stop(pid);
    }
    const pid_t live = start(sleeper, {"claude", "30"});
    EXPECT_TRUE(ProcessProbe::canInterrupt(live, AgentKind::claude));
    EXPECT_LE(ProcessProbe::keptInterruptAnswers(), 32u);
}

TEST(ProcessProbeRulesTest, HeadlessArguments) {
    struct Case {
        AgentKind agent;
        std::vector<std::string> args;
        bool headless;
    };
    const Case cases[] = {
        {AgentKind::claude, {"--model", "x", "-p", "hi"}, true},
        {AgentKind::claude, {"--print"}, true},
        {AgentKind::claude, {"-pv"}, false},
        {AgentKind::codex, {"-c", "model=x", "exec", "task"}, true},
        {AgentKind::codex, {"--model", "x", "exec"}, false},  // "x" is taken as the subcommand
        {AgentKind::codex, {"--profile", "work", "e"}, true},
        {AgentKind::codex, {"e"}, true},
        {AgentKind::codex, {}, false},
        {AgentKind::codex, {"-c"}, false},
        {AgentKind::antigravity, {"-p"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessProbe::isHeadless(c.args, c.agent), c.headless) << rawValue(c.agent) << " " << c.args.size();
}

TEST_F(ProcessProbeTest, ServersAndEditorAgentsCannotBeInterrupted) {
    pid_t plain = startShell("claude", "sleep 30");
    pid_t streaming = startShell("claude", "sleep 30", {"claude", "--output-format", "stream-json"});
    pid_t server = startShell("codex", "sleep 30", {"codex", "app-server"});
    childRunning(server, "sleep");
    EXPECT_TRUE(ProcessProbe::canInterrupt(plain, AgentKind::claude));
    EXPECT_FALSE(ProcessProbe::canInterrupt(streaming, AgentKind::claude));
    EXPECT_FALSE(ProcessProbe::canInterrupt(server, AgentKind::codex));
    EXPECT_FALSE(ProcessProbe::canInterrupt(plain, AgentKind::cursor));
    // Asked again, the cached answer is the same.
    EXPECT_FALSE(ProcessProbe::canInterrupt(streaming, AgentKind::claude));
    EXPECT_TRUE(ProcessProbe::canStop(AgentKind::codex));
    EXPECT_FALSE(ProcessProbe::canStop(AgentKind::antigravity));
}

TEST_F(ProcessProbeTest, FindsTheHostApplicationAndTheEditor) {
    // A terminal whose shell runs the agent: terminal → claude → sleep.
    fs::path agent = program("claude");
    pid_t terminal = startShell("gnome-terminal-server", agent.string() + " -c 'sleep 30; :'");
    pid_t claude = childRunning(terminal, "claude");
    EXPECT_EQ(ProcessProbe::hostBundleId(claude, 10), "org.gnome.Terminal");
    EXPECT_EQ(ProcessProbe::hostBundleId(claude, 0), std::nullopt);

    EXPECT_EQ(ProcessProbe::editorRunning(AgentKind::claude), std::nullopt);
    startShell("cursor", "sleep 30");
    EXPECT_EQ(ProcessProbe::editorRunning(AgentKind::cursor), true);
}

}  // namespace
}  // namespace quillaro
