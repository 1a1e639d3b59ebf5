#include "core/hook/hook_server.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <set>
#include <system_error>

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro {

// A failing accept (out of descriptors, say) is retried after this pause.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);
// How long the destructor waits for connection threads.
constexpr double kDestructionGraceSeconds = 2.0;

struct HookServer::Connections {
    Connections(std::string secretText, Handler handlerFunction, Options serverOptions)
        : secret(std::move(secretText)), handler(std::move(handlerFunction)), options(serverOptions) {}

    const std::string secret;
    const Handler handler;
    const Options options;

    std::mutex mutex;
    std::condition_variable idle;
    std::condition_variable room;
    std::set<int> unverified;  // descriptors still before their request line
    size_t threads = 0;        // connection threads alive
    bool full = false;         // at the cap; logged once per spell

    // Waits until fewer connections than the cap are before their request
    // line, so that a burst of helpers waits in the listen queue instead of
    // being turned away. False once the server stops.
    bool waitForRoom(const std::atomic<bool>& stopping) {
        std::unique_lock guard(mutex);
        const bool atCap = unverified.size() >= options.maxUnverifiedConnections;
        if (atCap && !full)
            logToSystem("the hook server holds new connections back: too many have not sent their request yet");
        full = atCap;
        room.wait(guard, [&] { return stopping || unverified.size() < options.maxUnverifiedConnections; });
        return !stopping;
    }
    // Registers an accepted connection and its thread.
    void admit(int fd) {
        std::lock_guard guard(mutex);
        unverified.insert(fd);
        ++threads;
    }
    // Called before the descriptor is closed, so stop() never touches a reused number.
    void verified(int fd) {
        std::lock_guard guard(mutex);
        unverified.erase(fd);
        room.notify_one();
    }
    void finished() {
        std::lock_guard guard(mutex);
        --threads;
        idle.notify_all();
    }
};

namespace {

void nameThisThread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

}  // namespace

// Body of one connection's thread: read, check, answer, close.
void HookServer::serve(const std::shared_ptr<Connections>& connections, int fd) {
    nameThisThread("qv-hook-conn");
    ScopedFd connection(fd);
    auto line = Wire::readLine(fd, connections->options.requestTimeout);
    auto decoded = line ? Wire::decode(*line) : std::nullopt;
    bool admitted = decoded && constantTimeEqual(decoded->secret, connections->secret);
    connections->verified(fd);
    if (admitted) {
        HookResponse response = connections->handler(decoded->request, ClientProbe{fd});
        Wire::writeAll(fd, Wire::encode(response));  // the helper may have gone; nothing to do then
    }
    connection.reset();
    connections->finished();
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
      connections_(std::make_shared<Connections>(std::move(secret), std::move(handler), options)) {}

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

    listener_ = listener.release();
    stopping_ = false;
    running_ = true;
    acceptThread_ = std::thread([this, fd = listener_] { acceptLoop(fd); });
    return success();
}

void HookServer::acceptLoop(int listener) {
    nameThisThread("qv-hook-server");
    const uid_t self = ::geteuid();
    for (;;) {
        if (!connections_->waitForRoom(stopping_)) return;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) return;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: keep listening rather than go deaf.
            std::this_thread::sleep_for(kAcceptRetryPause);
            continue;
        }
        ScopedFd connection(fd);
        // Another user's process is turned away before it costs a thread.
        auto peer = Wire::peerUserId(fd);
        if (!peer || *peer != self) continue;
        connections_->admit(fd);
        try {
            std::thread(serve, connections_, fd).detach();
            connection.release();
        } catch (const std::system_error&) {
            connections_->verified(fd);
            connections_->finished();
        }
    }
}

void HookServer::stop() {
    std::lock_guard guard(lock_);
    if (!running_) return;
    running_ = false;
    {
        // Under the lock, so that an accept thread waiting for room sees it.
        std::lock_guard connectionsGuard(connections_->mutex);
        stopping_ = true;
    }
    connections_->room.notify_all();
    // Shutting a listening socket down wakes its accept() on Linux.
    ::shutdown(listener_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listener_);
    listener_ = -1;
    ::unlink(socketPath_.c_str());
    std::lock_guard connectionsGuard(connections_->mutex);
    for (int fd : connections_->unverified) ::shutdown(fd, SHUT_RDWR);
}

bool HookServer::isRunning() const {
    std::lock_guard guard(lock_);
    return running_;
}

bool HookServer::waitUntilIdle(double timeoutSeconds) const {
    std::unique_lock guard(connections_->mutex);
    return connections_->idle.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                                       [&] { return connections_->threads == 0; });
}

}  // namespace quillaro
