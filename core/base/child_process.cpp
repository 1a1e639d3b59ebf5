#include "core/base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/base/clock.h"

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

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Signals this process may ignore or handle that the child must not inherit so.
void setDefaultSignals(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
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

    SpawnSetup setup;
    setDefaultSignals(setup.attributes);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Our ends are close-on-exec, so no other child started meanwhile keeps them.
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) closeIfOpen(*fd);
    };
    switch (spec.output) {
        case ChildProcessSpec::Output::discard:
            posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            break;
        case ChildProcessSpec::Output::separate:
            if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
                int saved = errno;
                closeAll();
                return reason(saved);
            }
            posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&setup.actions, errPipe[1], STDERR_FILENO);
            break;
        case ChildProcessSpec::Output::merged:
            if (::pipe2(outPipe, O_CLOEXEC) != 0) return reason(errno);
            posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDERR_FILENO);
            break;
    }
    if (spec.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&setup.actions, spec.workingDirectory->c_str());

    Running running;
    int rc = ::posix_spawn(&running.pid, argvStrings.front().c_str(), &setup.actions, &setup.attributes, argv.data(),
                           environment);
    closeIfOpen(outPipe[1]);
    closeIfOpen(errPipe[1]);
    if (rc != 0) {
        closeAll();
        return reason(rc);
    }
    running.out = outPipe[0];
    running.err = errPipe[0];
    return running;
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

std::vector<std::string> environmentWith(std::string_view name, std::string_view value) {
    std::vector<std::string> entries;
    const std::string prefix = std::string(name) + "=";
    for (char** entry = environ; entry && *entry; ++entry)
        if (!std::string_view(*entry).starts_with(prefix)) entries.emplace_back(*entry);
    entries.push_back(prefix + std::string(value));
    return entries;
}

}  // namespace quillaro
