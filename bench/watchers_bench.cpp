// What the service's timers cost: one process check (every 4 s), one turn
// check (every 1.2 s) and one question poll (every 2 s), over ten chats and
// a /proc holding a few hundred processes. Idle with ten chats open, the
// timers must stay under 1 % of one core: under 40 ms per process check,
// 12 ms per turn check and 20 ms per poll, together far less.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/model/session_store.h"
#include "core/service/process_watcher.h"
#include "core/service/question_poller.h"
#include "core/service/service_event.h"
#include "core/service/turn_watcher.h"

// Times one pass of each watcher by calling its check directly in the loop, with no timer running.
// The benchmarks share one scene, which holds the sleeping processes and a temporary home folder,
// but each fills a session store of its own and reads time from a manual clock that it never
// moves. The turn and question benchmarks write the files their chats point to before the loop
// starts, then wait within it for the queued reads, so that reading counts in the measured pass.
extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// A total for the machine: what already runs counts towards it, and the scene starts only the
// difference.
constexpr int kProcesses = 300;
// Two agents with 5 chats each make the ten chats; the turn check has one agent and doubles this
// instead.
constexpr int kChatsPerAgent = 5;

// A home folder with the agents' files, a few hundred sleeping processes
// (some under Claude Code's name) and a store of working chats.
class Scene {
public:
    Scene() {
        char folder[] = "/tmp/qv-bench-XXXXXX";
        home_ = ::mkdtemp(folder);
        // A copy under another file name gives real processes called claude that do nothing but
        // sleep.
        fs::copy_file("/bin/sleep", home_ / "claude");
        int running = 0;
        // Entries of /proc whose names start with a digit are processes.
        for (const auto& entry : fs::directory_iterator("/proc"))
            running += std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])) ? 1 : 0;
        // With 120 running, this starts 180, the first five from the claude copy. They come first
        // in children_, where BM_ProcessCheck takes its agent pids by index.
        for (int i = running; i < kProcesses; ++i) spawnSleep(i < running + kChatsPerAgent ? home_ / "claude" : "/bin/sleep");
    }
    ~Scene() {
        // All are killed before the first wait, so no wait lasts out a sleep; the waits then reap
        // them.
        for (pid_t pid : children_) ::kill(pid, SIGKILL);
        for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
        fs::remove_all(home_);
    }

    const fs::path& home() const { return home_; }
    const std::vector<pid_t>& children() const { return children_; }

    void write(const fs::path& path, const std::string& text) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    void stepDatabase(const std::string& conversation) const {
        fs::path dir = home_ / ".gemini/antigravity-ide/conversations";
        fs::create_directories(dir);
        sqlite3* db = nullptr;
        sqlite3_open((dir / (conversation + ".db")).c_str(), &db);
        // The recursion yields 1 to 500, so the table gets 500 rows of status 3 without error
        // details.
        sqlite3_exec(db,
                     "CREATE TABLE steps (idx INTEGER, status INTEGER, error_details BLOB);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                     "INSERT INTO steps SELECT i, 3, NULL FROM n;"
                     "CREATE INDEX steps_idx ON steps(idx);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

private:
    void spawnSleep(const fs::path& program) {
        // argv needs writable characters, so both strings are locals that outlive the spawn. The
        // sleep ends by itself after ten minutes.
        std::string name = program.filename().string(), seconds = "600";
        char* argv[] = {name.data(), seconds.data(), nullptr};
        pid_t pid = 0;
        // Only a pid that was really started is kept, as the destructor signals every entry and a
        // kill of pid 0 would hit the benchmark's own process group.
        if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) children_.push_back(pid);
    }

    fs::path home_;
    std::vector<pid_t> children_;
};

// Built on first use and destroyed at exit, so files written by one benchmark are still in the
// home for the next.
Scene& scene() {
    static Scene shared;
    return shared;
}

void addChat(SessionStore& store, const SessionKey& key, Date at, std::optional<std::string> transcript = std::nullopt) {
    AgentEvent event = serviceEvent(key, EventKind::working, at);
    event.transcriptPath = std::move(transcript);
    store.apply(event);
}

// A transcript of about 200 KiB whose turn is still running.
std::string claudeTranscript() {
    std::string text;
    // A tool call with no result after it is what leaves the turn open.
    const std::string line =
        R"({"type":"assistant","message":{"stop_reason":"tool_use","content":[{"type":"tool_use","name":"Bash","input":{"command":"make test"}}]}})" "\n";
    while (text.size() < 200 * 1024) text += line;
    return text;
}

void BM_ProcessCheck(benchmark::State& state) {
    Scene& s = scene();
    ManualClock clock;
    SessionStore store(clock);
    for (int i = 0; i < kChatsPerAgent; ++i) {
        SessionKey claude{AgentKind::claude, "claude-" + std::to_string(i)};
        addChat(store, claude, clock.now());
        // Ties each Claude chat to a live process of that name; the Cursor chats get no pid.
        store.setAgentPid(s.children()[static_cast<size_t>(i)], claude);
        addChat(store, {AgentKind::cursor, "cursor-" + std::to_string(i)}, clock.now());
    }
    ProcessWatcher watcher(store, [](const UUID&, const Decision&) { return false; }, clock);
    for (auto _ : state) watcher.checkProcesses();
    state.counters["processes"] = static_cast<double>(kProcesses);
}
BENCHMARK(BM_ProcessCheck)->Unit(benchmark::kMillisecond);

void BM_TurnCheck(benchmark::State& state) {
    Scene& s = scene();
    ManualClock clock;
    SessionStore store(clock);
    const std::string text = claudeTranscript();
    for (int i = 0; i < 2 * kChatsPerAgent; ++i) {
        fs::path path = s.home() / "transcripts" / ("t" + std::to_string(i) + ".jsonl");
        s.write(path, text);
        addChat(store, {AgentKind::claude, "turn-" + std::to_string(i)}, clock.now() - 10, path.string());
    }
    ChatReads reads("bench.reads");
    TurnWatcher watcher(store, clock, s.home(), reads);
    for (auto _ : state) {
        watcher.checkInterrupted();
        // Without this wait a pass would end with its reads still queued.
        reads.waitForQueued();
    }
}
BENCHMARK(BM_TurnCheck)->Unit(benchmark::kMillisecond);

void BM_QuestionPoll(benchmark::State& state) {
    Scene& s = scene();
    ManualClock clock;
    SessionStore store(clock);
    std::string log;
    // About 99 KB of ordinary log lines: 46 bytes each plus the digits of the number.
    for (int i = 0; i < 2000; ++i) log += "2026-01-01 10:00:00.000 [info] renderer line " + std::to_string(i) + "\n";
    s.write(s.home() / ".config/Cursor/logs/20260101T100000/window1/renderer.log", log);
    const std::string answer =
        R"({"role":"assistant","message":{"content":[{"type":"text","text":"Here is the change."}]}})" "\n";
    for (int i = 0; i < kChatsPerAgent; ++i) {
        // The id names both the chat and its database file, as the composer id below names the
        // chat, its folder and its transcript.
        const std::string id = "conv-" + std::to_string(i);
        s.stepDatabase(id);
        addChat(store, {AgentKind::antigravity, id}, clock.now());
        const std::string composer = "composer-" + std::to_string(i);
        std::string transcript;
        for (int line = 0; line < 200; ++line) transcript += answer;
        s.write(s.home() / ".cursor/projects/app" / "agent-transcripts" / composer / (composer + ".jsonl"), transcript);
        addChat(store, {AgentKind::cursor, composer}, clock.now());
    }
    ChatReads reads("bench.reads");
    QuestionPoller poller(store, clock, s.home(), reads, [](const Alert&) {});
    for (auto _ : state) {
        poller.checkAntigravityApprovals(1.5);
        poller.checkCursorQuestions(1.0);
        reads.waitForQueued();
    }
}
BENCHMARK(BM_QuestionPoll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillaro
