#include "core/base/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <future>
#include <thread>

#include "support/raised_descriptor_limit.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quillaro {
namespace {

namespace fs = std::filesystem;

ChildProcessSpec shell(const std::string& script, ChildProcessSpec::Output output = ChildProcessSpec::Output::separate) {
    ChildProcessSpec spec;
    spec.executable = "/bin/sh";
    spec.arguments = {"-c", script};
    spec.output = output;
    return spec;
}

TEST(ChildProcessTest, CollectsOutputStatusAndSignal) {
    auto exit = runChild(shell("printf out; printf err >&2; exit 3"));
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit->standardOutput, "out");
    EXPECT_EQ(exit->standardError, "err");
    EXPECT_EQ(exit->exitStatus, 3);
    EXPECT_FALSE(exit->succeeded());

    auto merged = runChild(shell("printf a; printf b >&2; printf c", ChildProcessSpec::Output::merged));
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged->standardOutput, "abc");
    EXPECT_TRUE(merged->succeeded());

    auto killed = runChild(shell("kill -TERM $$"));
    ASSERT_TRUE(killed.ok());
    EXPECT_EQ(killed->exitStatus, std::nullopt);
    EXPECT_EQ(killed->signal, SIGTERM);
}

TEST(ChildProcessTest, ArgumentsReachTheProgramAsGiven) {
    // Shell characters and a leading "-" are plain text in an argument vector.
    ChildProcessSpec spec;
    spec.executable = "/bin/printf";
    spec.arguments = {"[%s]", "-n", "$(touch x); rm -rf ~", "a b"};
    auto exit = runChild(spec);
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit->standardOutput, "[-n][$(touch x); rm -rf ~][a b]");
}

TEST(ChildProcessTest, WorkingFolderEnvironmentAndInput) {
    testing::TempDir dir;
    auto spec = shell("pwd; printf '%s\\n' \"$ONLY\" \"${HOME-unset}\"; cat");
    spec.workingDirectory = dir.path();
    spec.environment = std::vector<std::string>{"ONLY=here"};
    auto exit = runChild(spec, 20);
    ASSERT_TRUE(exit.ok());
    // Input is the null device, so cat ends at once.
    EXPECT_EQ(exit->standardOutput, fs::canonical(dir.path()).string() + "\nhere\nunset\n");
}

TEST(ChildProcessTest, DrainsBothPipesWhileTheChildRuns) {
    // Far more than a pipe holds, on both streams: an undrained pipe would
    // block the child until the time limit.
    auto spec = shell("head -c 2000000 /dev/zero; head -c 3000000 /dev/zero >&2");
    spec.outputLimit = 4000000;
    auto exit = runChild(spec, 60);
    ASSERT_TRUE(exit.ok());
    EXPECT_FALSE(exit->timedOut);
    EXPECT_EQ(exit->standardOutput.size(), 2000000u);
    EXPECT_EQ(exit->standardError.size(), 3000000u);
    EXPECT_FALSE(exit->outputCut);
}

TEST(ChildProcessTest, KeepsTheEndOfOutputUpToItsLimit) {
    // More than the limit, then the words that say what happened.
    auto exit = runChild(shell("head -c 3000000 /dev/zero; echo failed: no space left >&2; echo done"), 60);
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit->standardOutput.size(), size_t(1) << 20);
    EXPECT_TRUE(exit->standardOutput.ends_with(std::string(10, '\0') + "done\n"));
    EXPECT_EQ(exit->standardError, "failed: no space left\n");
    EXPECT_TRUE(exit->outputCut);

    // A child that writes without end, waited on or in the background,
    // leaves the limit in memory and is drained until it ends.
    auto endless = shell("exec yes 'endless output'", ChildProcessSpec::Output::merged);
    endless.outputLimit = 1 << 16;
    auto timed = runChild(endless, 1);
    ASSERT_TRUE(timed.ok());
    EXPECT_TRUE(timed->timedOut);
    EXPECT_EQ(timed->standardOutput.size(), size_t(1) << 16);
    EXPECT_TRUE(timed->outputCut);

    std::promise<ChildExit> ended;
    auto pid = startChild(endless, [&ended](ChildExit background) { ended.set_value(std::move(background)); });
    ASSERT_TRUE(pid.ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(-*pid, SIGKILL);
    const ChildExit background = ended.get_future().get();
    EXPECT_EQ(background.signal, SIGKILL);
    EXPECT_EQ(background.standardOutput.size(), size_t(1) << 16);
    EXPECT_TRUE(background.outputCut);
}

TEST(ChildProcessTest, EndsWhenTheChildExitsEvenIfAGrandchildKeepsThePipe) {
    auto exit = runChild(shell("sleep 5 & echo done"), 3);
    ASSERT_TRUE(exit.ok());
    EXPECT_FALSE(exit->timedOut);
    EXPECT_EQ(exit->standardOutput, "done\n");
    EXPECT_EQ(exit->exitStatus, 0);
}

TEST(ChildProcessTest, TimeLimitKillsTheChildsGroup) {
    testing::TempDir dir;
    fs::path marker = dir / "late";
    // The grandchild would write the marker if the group survived the limit.
    auto exit = runChild(shell("(sleep 1; touch '" + marker.string() + "') & echo started; sleep 30"), 0.3);
    ASSERT_TRUE(exit.ok());
    EXPECT_TRUE(exit->timedOut);
    EXPECT_EQ(exit->signal, SIGKILL);
    EXPECT_FALSE(exit->succeeded());
    auto later = runChild(shell("sleep 1.5"));
    ASSERT_TRUE(later.ok());
    EXPECT_FALSE(fs::exists(marker));
}

TEST(ChildProcessTest, LeavesOtherChildrenOfThisProcessAlone) {
    // A child started elsewhere in this process ends while the runner waits:
    // its status stays for its own owner to collect.
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>("exit 7"), nullptr};
    pid_t other = 0;
    ASSERT_EQ(::posix_spawn(&other, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    auto exit = runChild(shell("sleep 0.5"));
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit->exitStatus, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ChildProcessTest, RefusesWhatCannotBeStartedSafely) {
    testing::TempDir dir;
    testing::writeTextFile(dir / "garbage", "\x7f not a program");
    fs::permissions(dir / "garbage", fs::perms::owner_all);
    struct Case {
        fs::path executable;
        std::vector<std::string> arguments;
        int code;
    };
    const Case cases[] = {
        {"sh", {}, EINVAL},                                // not an absolute path: never looked up
        {dir / "missing", {}, ENOENT},
        {dir / "garbage", {}, ENOEXEC},
        {"/bin/echo", {std::string("cut\0short", 9)}, EINVAL},  // would lose the text after the NUL
    };
    for (const auto& c : cases) {
        ChildProcessSpec spec;
        spec.executable = c.executable;
        spec.arguments = c.arguments;
        auto exit = runChild(spec);
        ASSERT_FALSE(exit.ok()) << c.executable;
        EXPECT_EQ(exit.error().code, c.code) << c.executable;
        EXPECT_FALSE(exit.error().message.empty());
    }
}

// A program runs with the descriptor limit the user gave this process, not
// the one it raised for itself, however it is started: the agents' tools,
// and what those start in turn (git, a shell), get the user's own.
TEST(ChildProcessTest, ChildrenGetTheDescriptorLimitThisProcessWasStartedWith) {
    ASSERT_TRUE(testing::raiseFromStartedDescriptorLimit()) << "a hard limit too low to raise";
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, limit.rlim_max) << "not raised";

    const std::string hard = limit.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_max);
    auto ran = runChild(shell("ulimit -Sn; ulimit -Hn"));
    ASSERT_TRUE(ran.ok());
    EXPECT_EQ(ran->standardOutput, "300\n" + hard + "\n");
    std::promise<ChildExit> ended;
    ASSERT_TRUE(startChild(shell("ulimit -Sn"), [&](ChildExit exit) { ended.set_value(std::move(exit)); }).ok());
    EXPECT_EQ(ended.get_future().get().standardOutput, "300\n");
}

TEST(ChildProcessTest, StartChildReportsTheEndOnAnotherThread) {
    std::promise<std::pair<ChildExit, std::thread::id>> ended;
    auto pid = startChild(shell("printf partial; exit 4"), [&](ChildExit exit) {
        ended.set_value({std::move(exit), std::this_thread::get_id()});
    });
    ASSERT_TRUE(pid.ok());
    EXPECT_GT(*pid, 0);
    auto [exit, thread] = ended.get_future().get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(exit.standardOutput, "partial");
    EXPECT_EQ(exit.exitStatus, 4);
    // Reaped by the runner: the id is no longer a child of ours.
    EXPECT_EQ(::waitpid(*pid, nullptr, WNOHANG), -1);
}

TEST(ChildProcessTest, EnvironmentWithReplacesOneEntry) {
    ::setenv("QV_CHILD_TEST", "old", 1);
    auto entries = environmentWith("QV_CHILD_TEST", "1");
    ::unsetenv("QV_CHILD_TEST");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "QV_CHILD_TEST=1"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "QV_CHILD_TEST=old"), 0);
    EXPECT_GT(entries.size(), 1u);
}

}  // namespace
}  // namespace quillaro
