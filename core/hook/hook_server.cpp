#include "core/hook/hook_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "core/base/clock.h"
#include "core/base/file_io.h"
#include "core/base/system_log.h"
#include "core/hook/folder_watch.h"
#include "core/hook/unverified_connections.h"

namespace quillaro {

// A failing accept (out of descriptors, say) is retried after this pause.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);
// How long the destructor waits for the workers.
constexpr double kDestructionGraceSeconds = 2.0;
// Idle workers kept for the next connections; a worker that finishes a
// connection while this many wait ends instead, so a burst of calls leaves
// no crowd of threads behind.
constexpr size_t kSpareWorkers = 4;
constexpr int kEventsPerWait = 64;
// How long after the state folder changes the server looks at it again, so
// that a folder moved aside and put back, or replaced, is taken as it lands.
constexpr double kRemakeDelay = 0.5;
constexpr double kNever = std::numeric_limits<double>::infinity();

struct HookServer::Accepted {
    int fd = -1;
    std::string start;    // the request line's first bytes, read already
    double deadline = 0;  // when the rest of the line is due
    // Whether `start` is the secret's prefix. A connection handed to an
    // idle worker as soon as it is accepted has shown nothing yet: the
    // worker waits for its prefix itself, so that the request wakes one
    // thread, not the listener and then a worker.
    bool verified = true;
};

struct HookServer::Workers {
    Workers(std::string secretText, Handler handlerFunction, Options serverOptions)
        : secret(std::move(secretText)),
          prefix(Wire::requestPrefix(secret)),
          handler(std::move(handlerFunction)),
          options(serverOptions) {}

    const std::string secret;
    const std::string prefix;  // what a request line with the secret begins with
    const Handler handler;
    const Options options;
    const uid_t owner = ::geteuid();  // the only user whose processes are served

    std::mutex mutex;
    std::condition_variable handOver;  // a connection for an idle worker, or stopping
    std::condition_variable idle;      // a count below went down
    std::set<int> reading;             // handed over, its request line still on its way
    std::deque<Accepted> handedOver;   // each waiting for an idle worker of its own
    size_t idleWorkers = 0;            // waiting for a connection
    size_t threads = 0;                // workers alive
    size_t serving = 0;                // connections accepted and not yet closed
    bool stopping = false;

    void admit() {
        std::lock_guard guard(mutex);
        ++serving;
    }
    // A connection handed over is read by its worker; stop() may cut that short.
    void reads(int fd) {
        std::lock_guard guard(mutex);
        reading.insert(fd);
    }
    // Gives the connection to an idle worker; false (keeping it) when none is idle.
    bool handToIdleWorker(Accepted& connection) {
        std::lock_guard guard(mutex);
        if (idleWorkers <= handedOver.size()) return false;
        handedOver.push_back(std::move(connection));
        handOver.notify_one();
        return true;
    }
    // The next connection for a worker that has finished one; absent when
    // enough workers are idle already, or once the server stops.
    std::optional<Accepted> nextConnection() {
        std::unique_lock guard(mutex);
        if (idleWorkers >= kSpareWorkers) return std::nullopt;
        ++idleWorkers;
        handOver.wait(guard, [&] { return stopping || !handedOver.empty(); });
        --idleWorkers;
        if (handedOver.empty()) return std::nullopt;
        Accepted next = std::move(handedOver.front());
        handedOver.pop_front();
        return next;
    }
    // Called before the descriptor is closed, so stop() never touches a reused number.
    void requestRead(int fd) {
        std::lock_guard guard(mutex);
        reading.erase(fd);
    }
    void closed() {
        std::lock_guard guard(mutex);
        --serving;
        idle.notify_all();
    }
    void ended() {
        std::lock_guard guard(mutex);
        --threads;
        idle.notify_all();
    }
};

namespace {

void nameThisThread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

timeval timevalOf(double seconds) {
    const double whole = std::floor(seconds);
    return timeval{.tv_sec = static_cast<time_t>(whole), .tv_usec = static_cast<suseconds_t>((seconds - whole) * 1e6)};
}

bool setBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

// A worker serves the connection it was started for, then those handed to
// it while it is idle.
void HookServer::work(const std::shared_ptr<Workers>& workers, Accepted connection) {
    nameThisThread("qv-hook-worker");
    for (std::optional<Accepted> next = std::move(connection); next; next = workers->nextConnection())
        serve(*workers, std::move(*next));
    workers->ended();
}

namespace {

// Waits on a connection taken as it was accepted until it shows the
// secret's prefix, checked as the listener checks it; false once it shows
// something else, hangs up, runs out of time, or is shut down by stop().
bool awaitPrefix(int fd, const std::string& prefix, double deadline, std::string& start) {
    UnverifiedConnections one(prefix, 1, deadline - monotonicSeconds());
    one.add(fd, monotonicSeconds());
    for (;;) {
        auto verdict = one.read(fd, monotonicSeconds());
        if (verdict.kind != UnverifiedConnections::Verdict::Kind::waiting) {
            start = std::move(verdict.bytes);
            return verdict.kind == UnverifiedConnections::Verdict::Kind::verified;
        }
        const double remaining = deadline - monotonicSeconds();
        if (remaining <= 0) return false;
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&readable, 1, static_cast<int>(std::ceil(remaining * 1000))) < 0 && errno != EINTR) return false;
    }
}

}  // namespace

// One connection: its secret shown (or awaited here), read the rest, check, answer, close.
void HookServer::serve(Workers& workers, Accepted accepted) {
    const int fd = accepted.fd;
    ScopedFd connection(fd);
    // A peer that stops reading its answer holds the worker about this long,
    // not for ever. Set while the request is still on its way.
    const timeval limit = timevalOf(workers.options.answerTimeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const bool shown = accepted.verified || awaitPrefix(fd, workers.prefix, accepted.deadline, accepted.start);
    auto line = shown && setBlocking(fd)
                    ? Wire::readLine(fd, accepted.deadline - monotonicSeconds(), std::move(accepted.start))
                    : std::nullopt;
    auto decoded = line ? Wire::decode(*line) : std::nullopt;
    bool admitted = decoded && constantTimeEqual(decoded->secret, workers.secret);
    workers.requestRead(fd);
    if (admitted) {
        const ClientProbe probe{fd};
        HookResponse response = workers.handler(decoded->request, probe);
        if (!probe.answered) probe.answer(response);
    }
    connection.reset();
    workers.closed();
}

void HookServer::dispatch(Accepted connection) {
    workers_->reads(connection.fd);
    if (workers_->handToIdleWorker(connection)) return;
    {
        std::lock_guard guard(workers_->mutex);
        ++workers_->threads;
    }
    const int fd = connection.fd;
    try {
        std::thread(work, workers_, std::move(connection)).detach();
    } catch (const std::system_error&) {
        // No thread for it: the connection is turned away.
        workers_->requestRead(fd);
        ::close(fd);
        workers_->closed();
        workers_->ended();
    }
}

namespace {

// The longest listen queue the system allows, so that a burst of helpers
// waits in the queue instead of being turned away (the kernel caps a larger
// backlog at this value anyway).
int listenBacklog() {
    auto text = readFile("/proc/sys/net/core/somaxconn");
    if (text.ok()) {
        int value = std::atoi(text->c_str());
        if (value > 0) return value;
    }
    return SOMAXCONN;
}

// Whether a process answers at the address: a live listener accepts, or its
// queue is full; a stale socket file refuses.
bool someoneListens(const sockaddr_un& address) {
    ScopedFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (probe.get() < 0) return false;
    if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    return errno == EAGAIN;
}

}  // namespace

void ClientProbe::answer(const HookResponse& response) const {
    if (std::exchange(answered, true)) return;
    Wire::writeAll(fd, Wire::encode(response));  // the helper may have gone; nothing to do then
}

bool ClientProbe::isDisconnected() const {
    pollfd state{.fd = fd, .events = POLLIN | POLLRDHUP, .revents = 0};
    if (::poll(&state, 1, 0) < 1) return false;
    if (state.revents & (POLLERR | POLLHUP | POLLNVAL | POLLRDHUP)) return true;
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

HookServer::HookServer(QuillaroPaths paths, std::string secret, Handler handler, Options options)
    : paths_(std::move(paths)),
      socketPath_(paths_.socketPath()),
      workers_(std::make_shared<Workers>(std::move(secret), std::move(handler), options)) {}

HookServer::~HookServer() {
    stop();
    waitUntilIdle(kDestructionGraceSeconds);
}

Result<ScopedFd> HookServer::openListener() {
    if (Status folder = paths_.prepareSocketFolder(); !folder.ok()) return folder.error();
    auto address = Wire::makeAddress(socketPath_);
    if (!address) return Error{"The socket path " + socketPath_ + " is too long for a socket address.", ENAMETOOLONG};

    struct stat existing{};
    if (::lstat(socketPath_.c_str(), &existing) == 0) {
        if (someoneListens(*address))
            return Error{"Another Quillaro is already answering hooks at " + socketPath_ + ", so this one did not start.",
                         EADDRINUSE};
        ::unlink(socketPath_.c_str());  // left by an earlier run
    }

    ScopedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0) return systemError("Could not make the hook socket", errno);
    // Only the owner may connect, from the moment the file exists.
    mode_t previousMask = ::umask(077);
    int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    int bindError = errno;
    ::umask(previousMask);
    if (bound != 0) return systemError("Could not create the hook socket " + socketPath_, bindError);
    ::chmod(socketPath_.c_str(), 0600);
    if (::listen(listener.get(), listenBacklog()) != 0) {
        int listenError = errno;
        ::unlink(socketPath_.c_str());
        return systemError("Could not listen on the hook socket " + socketPath_, listenError);
    }
    struct stat made{};
    if (::lstat(socketPath_.c_str(), &made) == 0) {
        socketDevice_ = made.st_dev;
        socketInode_ = made.st_ino;
    }
    return listener;
}

bool HookServer::ownsSocketFile() const {
    struct stat st{};
    return ::lstat(socketPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == socketDevice_ &&
           st.st_ino == socketInode_;
}

Status HookServer::start() {
    std::lock_guard guard(lock_);
    if (running_) return success();
    auto listener = openListener();
    if (!listener) return listener.error();

    ScopedFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        int wakeError = errno;
        ::unlink(socketPath_.c_str());
        return systemError("Could not start the hook server", wakeError);
    }

    {
        std::lock_guard workersGuard(workers_->mutex);
        workers_->stopping = false;
    }
    wake_ = wake.release();
    running_ = true;
    // Watched from here on, so that nothing done to the folder after start() goes unseen.
    listenThread_ = std::thread([this, listener = std::move(*listener), wake = wake_,
                                 folder = FolderWatch(paths_.appSupport())]() mutable {
        listenLoop(std::move(listener), wake, folder);
    });
    return success();
}

bool HookServer::remakeFolder(ScopedFd& listener) {
    const bool secretKept = paths_.holdsSecret(workers_->secret);
    const bool socketKept = ownsSocketFile();
    if (secretKept && socketKept) return false;
    // Another instance started at the path meanwhile: the channel is its own now.
    if (auto address = Wire::makeAddress(socketPath_); !socketKept && address && someoneListens(*address)) return false;
    if (Status made = paths_.ensureDirectories(); !made.ok()) {
        logToSystem("the state folder could not be made again: " + made.error().message);
        return false;
    }
    if (!secretKept) {
        if (Status stored = paths_.storeSecret(workers_->secret); !stored.ok())
            logToSystem("the hook secret could not be written again: " + stored.error().message);
    }
    if (!socketKept) {
        // The old socket keeps listening (unreachable) until a new one is bound.
        if (auto fresh = openListener()) listener = std::move(*fresh);
        else logToSystem("the hook socket could not be made again: " + fresh.error().message);
    }
    return true;
}

// Accepts and reads without ever waiting on one connection: each goes to an
// idle worker at once, or is read here as its bytes come, until it has shown
// the secret (then a worker serves it), has shown something else, has run
// out of time, or makes room for a newer one.
void HookServer::listenLoop(ScopedFd listening, int wake, FolderWatch& folder) {
    nameThisThread("qv-hook-server");
    int listener = listening.get();
    ScopedFd events(::epoll_create1(EPOLL_CLOEXEC));
    auto watch = [&](int fd, uint32_t kinds) {
        epoll_event event{.events = kinds, .data = {.fd = fd}};
        return ::epoll_ctl(events.get(), EPOLL_CTL_ADD, fd, &event) == 0;
    };
    if (events.get() < 0 || !watch(listener, EPOLLIN) || !watch(wake, EPOLLIN)) {
        logToSystem("the hook server could not wait for connections; hooks get their safe answers");
        return;
    }
    // Without the watch the server still serves; it only cannot mend its folder.
    if (folder.fd() >= 0) watch(folder.fd(), EPOLLIN);
    double remakeDue = kNever;  // when to look at the state folder again
    UnverifiedConnections unverified(workers_->prefix, workers_->options.maxUnverifiedConnections,
                                     workers_->options.requestTimeout);
    bool crowded = false;  // logged once per spell
    auto drop = [&](int fd) {
        ::epoll_ctl(events.get(), EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        workers_->closed();
    };
    auto acceptAll = [&] {
        for (;;) {
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                // Out of descriptors or memory: keep listening rather than go deaf.
                std::this_thread::sleep_for(kAcceptRetryPause);
                return;
            }
            // Another user's process is turned away before it costs anything.
            auto peer = Wire::peerUserId(fd);
            if (!peer || *peer != workers_->owner) {
                ::close(fd);
                continue;
            }
            workers_->admit();
            // An idle worker waits for the request itself. Only idle workers
            // do: a connection that has not shown the secret never gets a
            // thread of its own, and one that stays silent keeps no caller
            // waiting, as the next goes the listener's way.
            workers_->reads(fd);
            Accepted taken{fd, {}, monotonicSeconds() + workers_->options.requestTimeout, false};
            if (workers_->handToIdleWorker(taken)) continue;
            workers_->requestRead(fd);
            if (!watch(fd, EPOLLIN | EPOLLRDHUP)) {
                ::close(fd);
                workers_->closed();
                continue;
            }
            if (auto quietest = unverified.add(fd, monotonicSeconds())) {
                if (!std::exchange(crowded, true))
                    logToSystem("the hook server closes connections that send nothing: too many are open at once");
                drop(*quietest);
            } else if (unverified.size() < workers_->options.maxUnverifiedConnections / 2) {
                crowded = false;
            }
        }
    };

    epoll_event ready[kEventsPerWait];
    for (;;) {
        int waitMilliseconds = -1;
        const double next = std::min(unverified.nextDeadline().value_or(kNever), remakeDue);
        if (next != kNever)
            waitMilliseconds = static_cast<int>(std::ceil(std::clamp(next - monotonicSeconds(), 0.0, 3600.0) * 1000));
        const int count = ::epoll_wait(events.get(), ready, kEventsPerWait, waitMilliseconds);
        {
            std::lock_guard guard(workers_->mutex);
            if (workers_->stopping) break;
        }
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == wake) continue;
            if (fd == folder.fd()) {
                if (folder.changed()) remakeDue = monotonicSeconds() + kRemakeDelay;
                continue;
            }
            if (fd == listener) {
                acceptAll();
                continue;
            }
            auto verdict = unverified.read(fd, monotonicSeconds());
            if (verdict.kind == UnverifiedConnections::Verdict::Kind::refused) {
                drop(fd);
            } else if (verdict.kind == UnverifiedConnections::Verdict::Kind::verified) {
                ::epoll_ctl(events.get(), EPOLL_CTL_DEL, fd, nullptr);
                dispatch(Accepted{fd, std::move(verdict.bytes), verdict.deadline});
            }
        }
        for (int fd : unverified.expire(monotonicSeconds())) drop(fd);
        if (monotonicSeconds() >= remakeDue) {
            remakeDue = kNever;
            const int previous = listener;
            if (remakeFolder(listening)) {
                if (listening.get() != previous) {
                    listener = listening.get();
                    watch(listener, EPOLLIN);
                }
                folder.rewatch();
                (void)folder.changed();  // what the remaking itself did
                if (onFolderRemade) onFolderRemade();
            }
        }
    }
    for (int fd : unverified.releaseAll()) drop(fd);
}

void HookServer::stop() {
    std::lock_guard guard(lock_);
    if (!running_) return;
    running_ = false;
    {
        // Under the lock, so that a thread waiting for a connection sees it.
        std::lock_guard workersGuard(workers_->mutex);
        workers_->stopping = true;
    }
    workers_->handOver.notify_all();
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    listenThread_.join();
    ::close(wake_);
    wake_ = -1;
    // A socket made by whoever took the path since is left alone.
    if (ownsSocketFile()) ::unlink(socketPath_.c_str());
    std::lock_guard workersGuard(workers_->mutex);
    for (int fd : workers_->reading) ::shutdown(fd, SHUT_RDWR);
}

bool HookServer::isRunning() const {
    std::lock_guard guard(lock_);
    return running_;
}

bool HookServer::waitUntilIdle(double timeoutSeconds) const {
    std::unique_lock guard(workers_->mutex);
    return workers_->idle.wait_for(guard, std::chrono::duration<double>(timeoutSeconds), [&] {
        return workers_->serving == 0 && (!workers_->stopping || workers_->threads == 0);
    });
}

}  // namespace quillaro
