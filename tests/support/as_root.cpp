/*
 * Runs the current test a second time, as a child process under unshare, and turns its exit status
 * and output into an expectation here. A trial run of /bin/true first decides between that and a
 * skip. In the child the effective uid is 0, so runsAsRoot returns true at once and the recursion
 * ends.
 */
#include "support/as_root.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace quillaro::testing {

namespace {

const char* const kUnshare = "/usr/bin/unshare";

struct Run {
    // Stays -1 when the pipe or fork fails, which neither caller takes for success.
    int status = -1;
    std::string output;  // standard output and error together
};

Run run(std::vector<std::string> arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    Run result;
    char buffer[4096];
    // Drained to the end before waitpid: a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;)
        if (got > 0) result.output.append(buffer, size_t(got));
        else if (errno != EINTR) break;
    ::close(pipe[0]);
    // After a failed fork, waitpid(-1) would wait for any child.
    if (child > 0) ::waitpid(child, &result.status, 0);
    return result;
}

std::vector<std::string> inNamespace(std::vector<std::string> command) {
    std::vector<std::string> arguments{kUnshare, "--user", "--map-root-user", "--map-auto", "--"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

// GTEST_SKIP returns from the function it is in: this one.
void skip(const std::string& why) { GTEST_SKIP() << why; }

}  // namespace

bool runsAsRoot() {
    if (::geteuid() == 0) return true;
    const Run probe = run(inNamespace({"/bin/true"}));
    if (probe.status != 0) {
        skip("needs root, or a user namespace with ids from /etc/subuid (" + probe.output + ")");
        return false;
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Resolved here, because inside unshare /proc/self/exe would name unshare itself.
    const Run again = run(inNamespace({std::filesystem::read_symlink("/proc/self/exe").string(),
                                       "--gtest_filter=" + name}));
    // Exit code 0 is not enough: a skipped test also gives it, but prints "0 tests."
    const bool passed = WIFEXITED(again.status) && WEXITSTATUS(again.status) == 0 &&
                        again.output.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << "in a user namespace:\n" << again.output;
    return false;
}

}  // namespace quillaro::testing
