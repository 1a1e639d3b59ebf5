#include "core/hook/hook_server.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro {

// A failing accept (out of descriptors, say) is retried after this pause.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);
// How long the destructor waits for the workers.
constexpr double kDestructionGraceSeconds = 2.0;
// Idle workers kept waiting for their turn; a worker that finishes a
// connection while this many wait ends instead, so a burst of calls leaves
// no crowd of threads behind.
constexpr size_t kSpareWorkers = 4;

struct HookServer::Workers {
    Workers(std::string secretText, Handler handlerFunction, Options serverOptions)
        : secret(std::move(secretText)), handler(std::move(handlerFunction)), options(serverOptions) {}

    const std::string secret;
    const Handler handler;
    const Options options;
    const uid_t owner = ::geteuid();  // the only user whose processes are served

    std::mutex mutex;
    std::condition_variable turn;  // the turn to accept is free, or the server stopped
    std::condition_variable idle;  // a count below went down
    std::set<int> unverified;      // descriptors still before their request line
    uint64_t generation = 0;       // counts starts: a worker of an earlier one ends
    bool listening = false;
    bool accepting = false;        // a worker holds the turn to accept
    size_t waiting = 0;            // idle workers waiting for the turn
    size_t threads = 0;            // workers alive
    size_t serving = 0;            // connections accepted and not yet closed
    bool full = false;             // at the cap; logged once per spell

    bool current(uint64_t of) const { return listening && generation == of; }

    struct Accepted {
        int fd;
        bool turnPassed;  // an idle worker was there to take the turn
    };

    // Waits for the turn, then accepts the next connection of this user on
    // `listener`. Absent once the server stops or, for a worker back from a
    // connection (`spare`), when enough idle workers wait already. While a
    // worker holds the turn no other accepts, so the cap on unverified
    // connections is exact and a burst of helpers waits in the listen queue
    // instead of being turned away.
    std::optional<Accepted> accept(uint64_t of, int listener, bool spare) {
        std::unique_lock guard(mutex);
        if (spare && waiting >= kSpareWorkers) return std::nullopt;
        ++waiting;
        turn.wait(guard, [&] {
            return !current(of) || (!accepting && unverified.size() < options.maxUnverifiedConnections);
        });
        --waiting;
        if (!current(of)) return std::nullopt;
        accepting = true;
        guard.unlock();

        for (;;) {
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                const int error = errno;
                guard.lock();
                if (!current(of)) {
                    accepting = false;
                    idle.notify_all();
                    return std::nullopt;
                }
                guard.unlock();
                if (error == EINTR || error == ECONNABORTED) continue;
                // Out of descriptors or memory: keep listening rather than go deaf.
                std::this_thread::sleep_for(kAcceptRetryPause);
                continue;
            }
            // Another user's process is turned away before it costs anything.
            auto peer = Wire::peerUserId(fd);
            if (peer && *peer == owner) return Accepted{fd, admit(fd)};
            ::close(fd);
        }
    }
    // Registers a connection and frees the turn; whether an idle worker was
    // there to take it.
    bool admit(int fd) {
        std::lock_guard guard(mutex);
        unverified.insert(fd);
        ++serving;
        const bool atCap = unverified.size() >= options.maxUnverifiedConnections;
        if (atCap && !full)
            logToSystem("the hook server holds new connections back: too many have not sent their request yet");
        full = atCap;
        accepting = false;
        if (waiting == 0) return false;
        turn.notify_one();
        return true;
    }
    // Called before the descriptor is closed, so stop() never touches a reused number.
    void verified(int fd) {
        std::lock_guard guard(mutex);
        unverified.erase(fd);
        // Only a drop below the cap can free the turn for a waiting worker.
        if (unverified.size() + 1 == options.maxUnverifiedConnections) turn.notify_one();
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

}  // namespace

bool HookServer::startWorker(const std::shared_ptr<Workers>& workers, uint64_t generation, int listener) {
    {
        std::lock_guard guard(workers->mutex);
        ++workers->threads;
    }
    try {
        std::thread(work, workers, generation, listener).detach();
        return true;
    } catch (const std::system_error&) {
        workers->ended();
        return false;
    }
}

void HookServer::work(const std::shared_ptr<Workers>& workers, uint64_t generation, int listener) {
    nameThisThread("qv-hook-worker");
    bool spare = false;
    while (auto accepted = workers->accept(generation, listener, spare)) {
        spare = true;
        // Someone must take the turn before this connection's handler may
        // block; without a thread for it, the connection is turned away.
        if (!accepted->turnPassed && !startWorker(workers, generation, listener)) {
            workers->verified(accepted->fd);
            ::close(accepted->fd);
            workers->closed();
            continue;
        }
        serve(*workers, accepted->fd);
    }
    workers->ended();
}

// One connection: read, check, answer, close.
void HookServer::serve(Workers& workers, int fd) {
    ScopedFd connection(fd);
    auto line = Wire::readLine(fd, workers.options.requestTimeout);
    auto decoded = line ? Wire::decode(*line) : std::nullopt;
    bool admitted = decoded && constantTimeEqual(decoded->secret, workers.secret);
    workers.verified(fd);
    if (admitted) {
        HookResponse response = workers.handler(decoded->request, ClientProbe{fd});
        // A peer that stops reading its answer holds the worker about this long, not for ever.
        const timeval limit = timevalOf(workers.options.answerTimeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        Wire::writeAll(fd, Wire::encode(response));  // the helper may have gone; nothing to do then
    }
    connection.reset();
    workers.closed();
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

bool constantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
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

Status HookServer::start() {
    std::lock_guard guard(lock_);
    if (running_) return success();
    if (Status folder = paths_.prepareSocketFolder(); !folder.ok()) return folder;
    auto address = Wire::makeAddress(socketPath_);
    if (!address) return Error{"The socket path " + socketPath_ + " is too long for a socket address.", ENAMETOOLONG};

    struct stat existing{};
    if (::lstat(socketPath_.c_str(), &existing) == 0) {
        if (someoneListens(*address))
            return Error{"Another Quillaro is already answering hooks at " + socketPath_ + ", so this one did not start.",
                         EADDRINUSE};
        ::unlink(socketPath_.c_str());  // left by an earlier run
    }

    ScopedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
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

    uint64_t generation;
    {
        std::lock_guard workersGuard(workers_->mutex);
        generation = ++workers_->generation;
        workers_->listening = true;
    }
    if (!startWorker(workers_, generation, listener.get())) {
        std::lock_guard workersGuard(workers_->mutex);
        workers_->listening = false;
        ::unlink(socketPath_.c_str());
        return Error{"Could not start the hook server's thread.", EAGAIN};
    }
    listener_ = listener.release();
    running_ = true;
    return success();
}

void HookServer::stop() {
    std::lock_guard guard(lock_);
    if (!running_) return;
    running_ = false;
    {
        std::unique_lock workersGuard(workers_->mutex);
        workers_->listening = false;
        workers_->turn.notify_all();
        // Shutting a listening socket down wakes its accept() on Linux; the
        // descriptor is closed only once no worker is inside accept(), so
        // none can wait on a reused number.
        ::shutdown(listener_, SHUT_RDWR);
        workers_->idle.wait(workersGuard, [&] { return !workers_->accepting; });
        for (int fd : workers_->unverified) ::shutdown(fd, SHUT_RDWR);
    }
    ::close(listener_);
    listener_ = -1;
    ::unlink(socketPath_.c_str());
}

bool HookServer::isRunning() const {
    std::lock_guard guard(lock_);
    return running_;
}

bool HookServer::waitUntilIdle(double timeoutSeconds) const {
    std::unique_lock guard(workers_->mutex);
    return workers_->idle.wait_for(guard, std::chrono::duration<double>(timeoutSeconds), [&] {
        return workers_->serving == 0 && (workers_->listening || workers_->threads == 0);
    });
}

}  // namespace quillaro
