// Every reader of an agent's file, given a file far larger than memory
// allows (a sparse gigabyte without a line break, or one that gains that much
// between two looks): each runs in a child process whose memory is capped, so
// a reader that takes a whole file or a whole line in ends it.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <new>

#include "core/records/antigravity_steps.h"
#include "core/records/conversation_jsonl_reader.h"
#include "core/records/codex_reader.h"
#include "core/records/usage_reader.h"
#include "core/service/cursor_log_watcher.h"
#include "core/service/turn_probe.h"
#include "service_fixture.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

// More than five times the headroom below, so a reader that loads such a file whole cannot fit
// under the cap.
constexpr off_t kHuge = off_t{1} << 30;
// What a reader may add to the memory the child starts with.
constexpr rlim_t kHeadroom = rlim_t{192} << 20;

// `text`, then `junk` zero bytes (no line feed among them, no disk used), then `after`.
void writeSparse(const fs::path& path, const std::string& text, off_t junk, const std::string& after = "") {
    fs::create_directories(path.parent_path());
    ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Growing the file this way leaves the descriptor's offset just behind the text, which is why
    // the tail is written with pwrite at an explicit position.
    ASSERT_EQ(::ftruncate(fd.get(), static_cast<off_t>(text.size()) + junk), 0);
    ASSERT_EQ(::pwrite(fd.get(), after.data(), after.size(), static_cast<off_t>(text.size()) + junk),
              static_cast<ssize_t>(after.size()));
}

// The kernel gives VmSize in kB, hence the factor of 1024. substr(7) drops "VmSize:" and stoul
// skips the blanks after it. If the line is not found the result is 0, and the cap would then be
// the headroom alone.
size_t virtualMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

// Runs `body` in a child whose address space may grow by kHeadroom at most;
// what the child reports, or why it ended.
std::string inCappedChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    // The child leaves through _exit, so it never returns into the test runner and runs no
    // destructors for the objects it shares by copy with the parent.
    if (pid == 0) {
        ::close(fds[0]);
        ::mallopt(M_ARENA_MAX, 1);  // threads share one heap rather than reserve their own
        // RLIMIT_AS counts the whole address space, including what the child inherited from the
        // fork, so the cap has to start from the present size rather than from zero.
        const rlimit cap{virtualMemory() + kHeadroom, virtualMemory() + kHeadroom};
        ::setrlimit(RLIMIT_AS, &cap);
        std::string report;
        try {
            report = body();
        } catch (const std::bad_alloc&) {
            report = "ran out of memory";
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    // Ends when the last write end of the pipe is closed, which is why the parent closed its own
    // copy first. Reading before waitpid also keeps a child with a long report from blocking on a
    // full pipe while the parent waits for it.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status to go by. This text equals none of the
    // expected values, so the case fails and names the signal.
    if (!WIFEXITED(status)) return "ended by signal " + std::to_string(WTERMSIG(status)) + " after: " + report;
    return report;
}

// The two counts add up to `tokens`: for 10 they are 9 and 1. The number is also part of the
// message id, giving m10 and m20, so the two records in the usage file are not the same message.
std::string claudeAssistant(int tokens) {
    return R"({"type":"assistant","timestamp":"2023-11-14T22:13:20.000Z","message":{"id":"m)" +
           std::to_string(tokens) + R"(","usage":{"input_tokens":)" + std::to_string(tokens - 1) +
           R"(,"output_tokens":1}}})" "\n";
}

TEST(HugeAgentFiles, EveryReaderKeepsToBoundedMemory) {
    TempDir home;
    const fs::path steps = home / "antigravity/steps.jsonl";
    const std::string userStep =
        R"({"step_index":1,"type":"USER_INPUT","content":"<USER_REQUEST>after the junk</USER_REQUEST>"})" "\n";
    // The only step stands behind the junk, so a result of 1 shows that the reader got past the
    // overlong line and went on with the next one.
    writeSparse(steps, "", kHuge, "\n" + userStep);
    const fs::path transcript = home / "transcript.jsonl";
    // Here the record comes first and the junk is a last line that never ends, so a reader has to
    // find the record without holding that line.
    writeSparse(transcript, R"({"role":"user","message":{"content":[{"type":"text","text":"hi"}]}})" "\n", kHuge);
    const fs::path usageFile = home / ".claude/projects/p/chat.jsonl";
    // A quarter of the size is 256 MiB, still above the 192 MiB of headroom. With a record on each
    // side of the junk, the expected 30 is 10 + 20, so missing either one shows.
    writeSparse(usageFile, claudeAssistant(10), kHuge / 4, "\n" + claudeAssistant(20));
    const fs::path cursorLog = home / ".config/Cursor/logs/20260101T100000/window1/renderer.log";
    // No junk yet: the last case makes this log grow while its watcher is alive.
    writeSparse(cursorLog, "[ComposerWakelockManager] reason=user-approval-requested composerId=abc\n", 0);

    struct Case {
        const char* name;
        std::function<std::string()> read;
        std::string expected;
    };
    const Case cases[] = {
        {"Antigravity's steps, as the poller reads them",
         [&] { return std::to_string(AntigravityTranscript::steps(steps.string(), std::nullopt).size()); }, "1"},
        {"Antigravity's steps, on a hook call",
         [&] {
             ManualClock clock(1'700'000'000);
             QuillaroService service(QuillaroPaths(home.path()), clock);
             // The payload holds no text that could serve as a title, so "after the junk" can only
             // have come from the steps file, with the tags around it removed.
             auto request = hookRequest("antigravity", "PostToolUse",
                                        R"({"conversationId":"g1","transcriptPath":")" + steps.string() +
                                            R"(","toolCall":{"name":"view_file","args":{}}})");
             service.handle(request, FakeConnection().probe());
             service.waitForQueuedWork();
             auto chat = service.store().session(SessionKey{AgentKind::antigravity, "g1"});
             return chat && chat->title ? *chat->title : "untitled";
         },
         "after the junk"},
        {"Cursor's open question",
         [&] { return std::to_string(TurnProbe::cursorPendingQuestion(transcript).has_value()); }, "0"},
        {"a turn's state", [&] { return std::to_string(TurnProbe::state(AgentKind::claude, transcript).has_value()); },
         "1"},
        {"Claude Code's transcript",
         [&] { return std::to_string(ConversationJSONLReader(AgentKind::claude).read(transcript).events.size()); },
         "1"},
        {"Codex's transcript", [&] { return std::to_string(CodexReader().read(transcript).events.size()); }, "0"},
        {"the usage of Claude Code",
         [&] {
             // 1'700'000'000 is 2023-11-14T22:13:20Z, the time in both usage records, so they are
             // one minute old when the reader looks.
             ManualClock at(1'700'000'000 + 60);
             UsageReader reader(home.path(), std::nullopt, at);
             reader.snapshot();
             // Taken from the second snapshot, so looking again must not add records that were
             // already counted.
             return std::to_string(reader.snapshot().at(AgentKind::claude).tokens5h);
         },
         "30"},
        {"Cursor's log, grown between two looks",
         [&] {
             // One watcher makes both looks, so the second meets a file that grew since the first.
             // The rewritten log starts with the same marker and has the one that clears it behind
             // the junk: "abc" waits at first, giving 1, and no longer does afterwards, giving 0.
             CursorLogWatcher watcher(home.path());
             std::string before = std::to_string(watcher.waitingChats().size());
             writeSparse(cursorLog, "[ComposerWakelockManager] reason=user-approval-requested composerId=abc\n",
                         kHuge, "\n[ComposerWakelockManager] reason=composer-running composerId=abc\n");
             return before + " then " + std::to_string(watcher.waitingChats().size());
         },
         "1 then 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(inCappedChild(c.read), c.expected) << c.name;
}

}  // namespace
}  // namespace quillaro::testing
