#include "core/hook/hook_server.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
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
// Idle workers kept for the next connections; a worker that finishes a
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
    std::condition_variable room;      // fewer connections before their request line, or stopping
    std::condition_variable handOver;  // a connection for an idle worker, or stopping
    std::condition_variable idle;      // a count below went down
    std::set<int> unverified;          // descriptors still before their request line
    std::deque<int> handedOver;        // accepted, each waiting for an idle worker of its own
    size_t idleWorkers = 0;            // waiting for a connection
    size_t threads = 0;                // workers alive
    size_t serving = 0;                // connections accepted and not yet closed
    std::atomic<bool> stopping{false};  // written under the mutex
    bool full = false;                 // at the cap; logged once per spell

    // Waits until fewer connections than the cap are before their request
    // line, so that a burst of helpers waits in the listen queue instead of
    // being turned away. False once the server stops.
    bool waitForRoom() {
        std::unique_lock guard(mutex);
        const bool atCap = unverified.size() >= options.maxUnverifiedConnections;
        if (atCap && !full)
            logToSystem("the hook server holds new connections back: too many have not sent their request yet");
        full = atCap;
        room.wait(guard, [&] { return stopping || unverified.size() < options.maxUnverifiedConnections; });
        return !stopping;
    }
    void admit(int fd) {
        std::lock_guard guard(mutex);
        unverified.insert(fd);
        ++serving;
    }
    // Gives the connection to an idle worker; false when none is idle.
    bool handToIdleWorker(int fd) {
        std::lock_guard guard(mutex);
        if (idleWorkers <= handedOver.size()) return false;
        handedOver.push_back(fd);
        handOver.notify_one();
        return true;
    }
    // The next connection for a worker that has finished one; absent when
    // enough workers are idle already, or once the server stops.
    std::optional<int> nextConnection() {
        std::unique_lock guard(mutex);
        if (idleWorkers >= kSpareWorkers) return std::nullopt;
        ++idleWorkers;
        handOver.wait(guard, [&] { return stopping || !handedOver.empty(); });
        --idleWorkers;
        if (handedOver.empty()) return std::nullopt;
        int fd = handedOver.front();
        handedOver.pop_front();
        return fd;
    }
    // Called before the descriptor is closed, so stop() never touches a reused number.
    void verified(int fd) {
        std::lock_guard guard(mutex);
        unverified.erase(fd);
        room.notify_one();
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

// A worker serves the connection it was started for, then those handed to
// it while it is idle.
void HookServer::work(const std::shared_ptr<Workers>& workers, int fd) {
    nameThisThread("qv-hook-worker");
    for (std::optional<int> next = fd; next; next = workers->nextConnection()) serve(*workers, *next);
    workers->ended();
}

// One connection: read, check, answer, close.
void HookServer::serve(Workers& workers, int fd) {
    ScopedFd connection(fd);
    // A peer that stops reading its answer holds the worker about this long,
    // not for ever. Set while the request is still on its way.
    const timeval limit = timevalOf(workers.options.answerTimeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    auto line = Wire::readLine(fd, workers.options.requestTimeout);
    auto decoded = line ? Wire::decode(*line) : std::nullopt;
    bool admitted = decoded && constantTimeEqual(decoded->secret, workers.secret);
    workers.verified(fd);
    if (admitted) {
        HookResponse response = workers.handler(decoded->request, ClientProbe{fd});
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

    {
        std::lock_guard workersGuard(workers_->mutex);
        workers_->stopping = false;
    }
    listener_ = listener.release();
    running_ = true;
    acceptThread_ = std::thread([this, fd = listener_] { acceptLoop(fd); });
    return success();
}

// Accepts without ever waiting on another thread, so that a burst of calls
// is taken in as fast as it comes: each connection goes to an idle worker,
// or to a worker started for it when none is idle.
void HookServer::acceptLoop(int listener) {
    nameThisThread("qv-hook-server");
    for (;;) {
        if (!workers_->waitForRoom()) return;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (workers_->stopping) return;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: keep listening rather than go deaf.
            std::this_thread::sleep_for(kAcceptRetryPause);
            continue;
        }
        // Another user's process is turned away before it costs anything.
        auto peer = Wire::peerUserId(fd);
        if (!peer || *peer != workers_->owner) {
            ::close(fd);
            continue;
        }
        workers_->admit(fd);
        if (workers_->handToIdleWorker(fd)) continue;
        {
            std::lock_guard guard(workers_->mutex);
            ++workers_->threads;
        }
        try {
            std::thread(work, workers_, fd).detach();
        } catch (const std::system_error&) {
            // No thread for it: the connection is turned away.
            workers_->verified(fd);
            ::close(fd);
            workers_->closed();
            workers_->ended();
        }
    }
}

void HookServer::stop() {
    std::lock_guard guard(lock_);
    if (!running_) return;
    running_ = false;
    {
        // Under the lock, so that a thread waiting for room or for a connection sees it.
        std::lock_guard workersGuard(workers_->mutex);
        workers_->stopping = true;
    }
    workers_->room.notify_all();
    workers_->handOver.notify_all();
    // Shutting a listening socket down wakes its accept() on Linux.
    ::shutdown(listener_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listener_);
    listener_ = -1;
    ::unlink(socketPath_.c_str());
    std::lock_guard workersGuard(workers_->mutex);
    for (int fd : workers_->unverified) ::shutdown(fd, SHUT_RDWR);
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
