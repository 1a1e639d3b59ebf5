#include "core/base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/base/clock.h"
#include "core/base/descriptor_limit.h"

extern char** environ;

namespace quillaro {
namespace {

// The longest the reader sleeps before it looks whether the child has
// exited: a grandchild that inherited the pipes may keep them open.
constexpr int kPollMilliseconds = 100;

struct Running {
    pid_t pid = 0;
    int out = -1;
    int err = -1;
};

Error reason(int errnum) { return Error{std::strerror(errnum), errnum}; }

void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Signals this process may ignore that the child must not inherit so.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2};

// How the child sets itself up between its fork and its exec.
struct ChildSetup {
    const char* path;
    char** argv;
    char** environment;
    ChildProcessSpec::Output output;
    int out;  // the write ends of the pipes, or -1
    int err;
    const char* workingDirectory;  // or null
    int report;  // where a failure's errno goes; closed by the exec
};

// dup2 that also clears close-on-exec when the descriptor is already in place.
bool placeAt(int fd, int target) {
    if (fd != target) return ::dup2(fd, target) == target;
    return ::fcntl(fd, F_SETFD, 0) == 0;
}

bool openAt(const char* path, int flags, int target) {
    const int fd = ::open(path, flags);
    if (fd < 0) return false;
    const bool placed = placeAt(fd, target);
    if (fd != target) ::close(fd);
    return placed;
}

// In the child: only calls that are safe after a fork of a threaded process.
[[noreturn]] void becomeChild(const ChildSetup& setup) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int sig : kDefaultSignals) ::sigaction(sig, &standard, nullptr);
    bool ready = ::setpgid(0, 0) == 0 && openAt("/dev/null", O_RDONLY, STDIN_FILENO);
    switch (setup.output) {
        case ChildProcessSpec::Output::discard:
            ready = ready && openAt("/dev/null", O_WRONLY, STDOUT_FILENO) && openAt("/dev/null", O_WRONLY, STDERR_FILENO);
            break;
        case ChildProcessSpec::Output::separate:
            ready = ready && placeAt(setup.out, STDOUT_FILENO) && placeAt(setup.err, STDERR_FILENO);
            break;
        case ChildProcessSpec::Output::merged:
            ready = ready && placeAt(setup.out, STDOUT_FILENO) && placeAt(setup.out, STDERR_FILENO);
            break;
    }
    ready = ready && (!setup.workingDirectory || ::chdir(setup.workingDirectory) == 0);
    // The programs we start get the user's limits, not the ones this process raised for itself.
    restoreStartedDescriptorLimit();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (ready) ::execve(setup.path, setup.argv, setup.environment);
    const int failure = errno;
    (void)!::write(setup.report, &failure, sizeof failure);
    ::_exit(127);
}

// Forks and execs the child; the system's reason when it could not start.
Result<pid_t> forkChild(ChildSetup setup) {
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) return reason(errno);
    setup.report = report[1];
    // No handler of ours runs in the child before its exec.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::fork();
    if (pid == 0) becomeChild(setup);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return reason(forkError);
    }
    // Nothing to read once the exec closed the pipe; the errno of a failure otherwise.
    int failure = 0;
    ssize_t n;
    while ((n = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n != sizeof failure) return pid;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return reason(failure);
}

Result<Running> spawn(const ChildProcessSpec& spec) {
    if (!spec.executable.is_absolute()) return Error{"The program's path is not absolute.", EINVAL};
    std::vector<std::string> argvStrings{spec.executable.string()};
    argvStrings.insert(argvStrings.end(), spec.arguments.begin(), spec.arguments.end());
    // A NUL byte would silently cut an argument short.
    for (const auto& argument : argvStrings)
        if (argument.find('\0') != std::string::npos) return Error{"An argument contains a NUL character.", EINVAL};
    std::vector<char*> argv;
    for (auto& argument : argvStrings) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** environment = environ;
    if (spec.environment) {
        envStrings = *spec.environment;
        for (auto& entry : envStrings) envp.push_back(entry.data());
        envp.push_back(nullptr);
        environment = envp.data();
    }

    // Our ends are close-on-exec, so no other child started meanwhile keeps them.
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) closeIfOpen(*fd);
    };
    if (spec.output != ChildProcessSpec::Output::discard &&
        (::pipe2(outPipe, O_CLOEXEC) != 0 ||
         (spec.output == ChildProcessSpec::Output::separate && ::pipe2(errPipe, O_CLOEXEC) != 0))) {
        int saved = errno;
        closeAll();
        return reason(saved);
    }

    auto pid = forkChild({argvStrings.front().c_str(), argv.data(), environment, spec.output, outPipe[1], errPipe[1],
                          spec.workingDirectory ? spec.workingDirectory->c_str() : nullptr, -1});
    closeIfOpen(outPipe[1]);
    closeIfOpen(errPipe[1]);
    if (!pid) {
        closeAll();
        return pid.error();
    }
    return Running{*pid, outPipe[0], errPipe[0]};
}

// The end of one output stream: up to twice the limit is held, so that
// dropping the front costs little per byte, and the limit is kept.
class Sink {
public:
    Sink(std::string& text, size_t limit, bool& cut) : text_(text), limit_(limit), cut_(cut) {}

    void append(const char* data, size_t size) {
        received_ += size;
        text_.append(data, size);
        if (text_.size() > 2 * limit_) keepLimit();
    }
    void keepLimit() {
        if (text_.size() <= limit_) return;
        text_.erase(0, text_.size() - limit_);
        cut_ = true;
    }
    size_t received() const { return received_; }

private:
    std::string& text_;
    size_t received_ = 0;
    size_t limit_;
    bool& cut_;
};

// One read; false at the end of the stream or on an error.
bool readSome(int fd, Sink& sink) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            sink.append(buffer, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
}

// What is left in a pipe once the child has gone, without waiting for
// writers that outlive it.
void drainAvailable(int fd, Sink& sink) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Bounded, in case a grandchild keeps writing.
    for (int reads = 0; reads < 256; ++reads) {
        const size_t before = sink.received();
        if (!readSome(fd, sink) || sink.received() == before) return;
    }
}

bool reap(pid_t pid, int& status, int flags) {
    for (;;) {
        pid_t r = ::waitpid(pid, &status, flags);
        if (r == pid) return true;
        if (r < 0 && errno == EINTR) continue;
        return false;
    }
}

ChildExit collect(Running running, std::optional<double> timeoutSeconds, size_t outputLimit) {
    ChildExit exit;
    int fds[2] = {running.out, running.err};
    Sink sinks[2] = {{exit.standardOutput, outputLimit, exit.outputCut},
                     {exit.standardError, outputLimit, exit.outputCut}};
    const double deadline = timeoutSeconds ? monotonicSeconds() + *timeoutSeconds : 0;
    int status = 0;
    bool reaped = false;
    bool lost = false;  // waitpid refused: someone else reaped it (or SIGCHLD is ignored)
    while (!reaped && !lost) {
        int waitMs = kPollMilliseconds;
        if (timeoutSeconds) {
            double remaining = deadline - monotonicSeconds();
            if (remaining <= 0) {
                exit.timedOut = true;
                break;
            }
            waitMs = std::min(waitMs, static_cast<int>(std::ceil(remaining * 1000)));
        }
        pollfd polled[2];
        int indexes[2];
        nfds_t count = 0;
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) {
                polled[count] = {fds[i], POLLIN, 0};
                indexes[count++] = i;
            }
        if (count == 0 && !timeoutSeconds) {
            reaped = reap(running.pid, status, 0);
            lost = !reaped;
            break;
        }
        int ready = ::poll(count ? polled : nullptr, count, waitMs);
        for (nfds_t p = 0; ready > 0 && p < count; ++p) {
            if (!(polled[p].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
            int i = indexes[p];
            if (!readSome(fds[i], sinks[i])) closeIfOpen(fds[i]);
        }
        pid_t r = ::waitpid(running.pid, &status, WNOHANG);
        if (r == running.pid) reaped = true;
        else if (r < 0 && errno != EINTR) lost = true;
    }
    if (exit.timedOut) {
        // The child leads its group, and it is not reaped yet, so its id is still ours.
        ::kill(-running.pid, SIGKILL);
        ::kill(running.pid, SIGKILL);
        reaped = reap(running.pid, status, 0);
    }
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) {
            if (!exit.timedOut) drainAvailable(fds[i], sinks[i]);
            closeIfOpen(fds[i]);
        }
    for (Sink& sink : sinks) sink.keepLimit();
    if (reaped && WIFEXITED(status)) exit.exitStatus = WEXITSTATUS(status);
    if (reaped && WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    return exit;
}

}  // namespace

Result<ChildExit> runChild(const ChildProcessSpec& spec, std::optional<double> timeoutSeconds) {
    auto running = spawn(spec);
    if (!running) return running.error();
    return collect(*running, timeoutSeconds, spec.outputLimit);
}

Result<pid_t> startChild(const ChildProcessSpec& spec, std::function<void(ChildExit)> onExit) {
    auto running = spawn(spec);
    if (!running) return running.error();
    Running child = *running;
    try {
        std::thread([child, limit = spec.outputLimit, onExit = std::move(onExit)] {
            pthread_setname_np(pthread_self(), "quillaro.child");
            onExit(collect(child, std::nullopt, limit));
        }).detach();
    } catch (const std::system_error& error) {
        // Nobody would reap it: end it now rather than leave it unwatched.
        ::kill(-child.pid, SIGKILL);
        int status = 0;
        reap(child.pid, status, 0);
        Running closing = child;
        closeIfOpen(closing.out);
        closeIfOpen(closing.err);
        return reason(error.code().value());
    }
    return child.pid;
}

Result<pid_t> startProgram(const std::filesystem::path& executable, std::vector<std::string> arguments,
                           std::optional<std::filesystem::path> workingDirectory) {
    ChildProcessSpec spec;
    spec.executable = executable;
    spec.arguments = std::move(arguments);
    spec.workingDirectory = std::move(workingDirectory);
    spec.output = ChildProcessSpec::Output::discard;
    return startChild(spec, [](ChildExit) {});
}

std::vector<std::string> environmentWith(std::string_view name, std::string_view value) {
    std::vector<std::string> entries;
    const std::string prefix = std::string(name) + "=";
    for (char** entry = environ; entry && *entry; ++entry)
        if (!std::string_view(*entry).starts_with(prefix)) entries.emplace_back(*entry);
    entries.push_back(prefix + std::string(value));
    return entries;
}

}  // namespace quillaro
