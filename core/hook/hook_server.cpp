#include "core/hook/hook_server.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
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
#include "core/base/descriptor_limit.h"
#include "core/base/file_io.h"
#include "core/base/private_socket.h"
#include "core/base/system_log.h"
#include "core/hook/folder_watch.h"
#include "core/hook/unverified_connections.h"

namespace quillaro {

// A failing accept (out of descriptors, say) is retried after this pause.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);

// How long the destructor waits for the threads serving connections.
constexpr double kDestructionGraceSeconds = 2.0;
// Idle followers kept for the next connections; a thread that finishes a
// connection while this many wait ends instead, so a burst of calls leaves
// no crowd of threads behind.
constexpr size_t kSpareFollowers = 4;
constexpr int kEventsPerWait = 64;
constexpr double kNever = std::numeric_limits<double>::infinity();
// How long a connection taken as it was accepted is waited for awake. The
// helper writes its request right after connecting, but on a busy or
// virtual machine it may come a little later, and a thread put to sleep
// would add its waking up again to the call.
constexpr double kAwakeRequestWait = 0.001;

struct HookServer::Accepted {
    int fd = -1;
    std::string start;    // the request line's first bytes, read already
    double deadline = 0;  // when the rest of the line is due
    // Whether `start` is the secret's prefix. A connection the leader takes
    // as soon as it is accepted has shown nothing yet: it waits for the
    // prefix while serving it, with the lead passed on.
    bool verified = true;
};

struct HookServer::Listening {
    Listening(ScopedFd socket, int wakeFd, std::filesystem::path stateFolder, const std::string& prefix,
              const Options& options)
        : listening(std::move(socket)),
          listener(listening.get()),
          wake(wakeFd),
          folder(std::move(stateFolder)),
          events(::epoll_create1(EPOLL_CLOEXEC)),
          unverified(prefix, options.maxUnverifiedConnections, options.requestTimeout) {}

    ScopedFd listening;
    int listener;  // listening's descriptor, as the wait knows it
    const int wake;
    FolderWatch folder;
    ScopedFd events;
    UnverifiedConnections unverified;
    double remakeDue = kNever;  // when to look at the state folder again
    bool remakeFailing = false;  // the owner was told; until the folder is back
    bool crowded = false;        // logged once per spell
    bool descriptorsShort = false;  // logged once per spell

    bool watch(int fd, uint32_t kinds) {
        epoll_event event{.events = kinds, .data = {.fd = fd}};
        return ::epoll_ctl(events.get(), EPOLL_CTL_ADD, fd, &event) == 0;
    }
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
    std::condition_variable turn;  // the lead is free for a follower, or stopping
    std::condition_variable idle;  // a count below went down, or the lead was left
    std::set<int> reading;         // being served, its request line still on its way
    size_t followers = 0;          // idle, waiting for the lead
    size_t threads = 0;            // alive
    size_t serving = 0;            // connections accepted and not yet closed
    bool leading = false;          // a thread leads
    bool leadFree = false;         // passed on, not yet taken
    bool stopping = false;

    void admit() {
        std::lock_guard guard(mutex);
        ++serving;
    }
    // A connection being served is read by its thread; stop() may cut that short.
    void reads(int fd) {
        std::lock_guard guard(mutex);
        reading.insert(fd);
    }
    // Called by the leader: passes the lead to an idle follower; false
    // (leading on) when none is idle.
    bool passLead() {
        {
            std::lock_guard guard(mutex);
            if (followers == 0 || stopping) return false;
            leading = false;
            leadFree = true;
        }
        turn.notify_one();
        return true;
    }
    // Called by the leader once the server stops.
    void leaveLead() {
        std::lock_guard guard(mutex);
        leading = false;
        idle.notify_all();
    }
    // For a thread that has served a connection: true once it is to lead,
    // at once when the lead is free or after waiting as a follower; false
    // when enough followers wait already, or once the server stops.
    bool awaitLead() {
        std::unique_lock guard(mutex);
        if (!leadFree && followers >= kSpareFollowers) return false;
        ++followers;
        turn.wait(guard, [&] { return stopping || leadFree; });
        --followers;
        if (stopping) return false;
        leadFree = false;
        leading = true;
        return true;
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

// A helper's connect wakes the leader on the helper's own processor, as the
// kernel expects the waker to sleep soon; it does, once its request is
// written. A thread that took the processor at once would find no request
// yet and have to give it back: one that does not preempt on waking reads
// the whole request when its turn comes. Its share of the processor is
// unchanged.
void waitForTheProcessorOnWaking() {
    const sched_param priority{};
    ::sched_setscheduler(0, SCHED_BATCH, &priority);
}

timeval timevalOf(double seconds) {
    const double whole = std::floor(seconds);
    return timeval{.tv_sec = static_cast<time_t>(whole), .tv_usec = static_cast<suseconds_t>((seconds - whole) * 1e6)};
}

}  // namespace

// A thread leads until it has a connection to serve, serves it, and leads
// again when its turn comes.
void HookServer::work(HookServer* server, const std::shared_ptr<Workers>& workers, std::optional<Accepted> first) {
    nameThisThread("qv-hook");
    waitForTheProcessorOnWaking();
    std::optional<Accepted> next = std::move(first);
    // The server is only reached while leading, which stop() waits out.
    while (next || (next = server->lead())) {
        serve(*workers, std::move(*next));
        next.reset();
        if (!workers->awaitLead()) break;
    }
    workers->ended();
}

namespace {

// Waits on a connection taken as it was accepted until it shows the
// secret's prefix, checked as the leader checks it; false once it shows
// something else, hangs up, runs out of time, or is shut down by stop().
bool awaitPrefix(int fd, const std::string& prefix, double deadline, std::string& start) {
    UnverifiedConnections one(prefix, 1, deadline - monotonicSeconds());
    one.add(fd, monotonicSeconds());
    for (bool first = true;; first = false) {
        auto verdict = one.read(fd, monotonicSeconds());
        if (verdict.kind != UnverifiedConnections::Verdict::Kind::waiting) {
            start = std::move(verdict.bytes);
            return verdict.kind == UnverifiedConnections::Verdict::Kind::verified;
        }
        // The helper writes its request right after connecting: what is not
        // there yet comes within a fraction of a millisecond, unless the
        // peer is not one.
        if (first && Wire::waitAwake(fd, kAwakeRequestWait)) continue;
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
    // A peer that stops reading its answer holds the thread about this long,
    // not for ever. Set while the request is still on its way.
    const timeval limit = timevalOf(workers.options.answerTimeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const bool shown = accepted.verified || awaitPrefix(fd, workers.prefix, accepted.deadline, accepted.start);
    auto line = shown ? Wire::readLine(fd, accepted.deadline - monotonicSeconds(), std::move(accepted.start))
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

std::optional<HookServer::Accepted> HookServer::serveOrHandOff(Accepted connection) {
    workers_->reads(connection.fd);
    if (workers_->passLead()) return connection;
    {
        std::lock_guard guard(workers_->mutex);
        ++workers_->threads;
    }
    const int fd = connection.fd;
    try {
        std::thread(work, this, workers_, std::move(connection)).detach();
    } catch (const std::system_error&) {
        // No thread for it: the connection is turned away.
        workers_->requestRead(fd);
        ::close(fd);
        workers_->closed();
        workers_->ended();
    }
    return std::nullopt;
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

    struct stat made{};
    auto listener = listenPrivately(*address, socketPath_, listenBacklog(), &made);
    if (!listener) return listener.error();
    socketDevice_ = made.st_dev;
    socketInode_ = made.st_ino;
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
    // Watched from here on, so that nothing done to the folder after start() goes unseen.
    auto listening = std::make_unique<Listening>(std::move(*listener), wake.get(), paths_.appSupport(),
                                                 workers_->prefix, workers_->options);
    if (wake.get() < 0 || listening->events.get() < 0 || !listening->watch(listening->listener, EPOLLIN) ||
        !listening->watch(wake.get(), EPOLLIN)) {
        int error = errno;
        listening.reset();
        ::unlink(socketPath_.c_str());
        return systemError("Could not start the hook server", error);
    }
    // Without the watch the server still serves; it only cannot mend its folder.
    if (listening->folder.fd() >= 0) listening->watch(listening->folder.fd(), EPOLLIN);

    {
        std::lock_guard workersGuard(workers_->mutex);
        workers_->stopping = false;
        workers_->leading = true;
        ++workers_->threads;
    }
    listening_ = std::move(listening);
    wake_ = std::move(wake);
    running_ = true;
    try {
        std::thread(work, this, workers_, std::nullopt).detach();
    } catch (const std::system_error& error) {
        workers_->leaveLead();
        workers_->ended();
        running_ = false;
        stopListening();
        ::unlink(socketPath_.c_str());
        return Error{std::string("Could not start the hook server: ") + error.what(), error.code().value()};
    }
    return success();
}

HookServer::Remake HookServer::remakeFolder(ScopedFd& listener) {
    const bool secretKept = paths_.holdsSecret(workers_->secret);
    const bool socketKept = ownsSocketFile();
    if (secretKept && socketKept) return {};
    // Another instance started at the path meanwhile: the channel is its own now.
    if (auto address = Wire::makeAddress(socketPath_); !socketKept && address && someoneListens(*address)) return {};
    auto failed = [](const std::string& reason) { return Remake{Remake::Kind::failed, reason}; };
    if (Status made = paths_.ensureDirectories(); !made.ok()) return failed(made.error().message);
    if (!secretKept)
        if (Status stored = paths_.storeSecret(workers_->secret); !stored.ok()) return failed(stored.error().message);
    if (!socketKept) {
        // The old socket keeps listening (unreachable) until a new one is bound.
        auto fresh = openListener();
        if (!fresh) return failed(fresh.error().message);
        listener = std::move(*fresh);
    }
    return {Remake::Kind::remade, {}};
}

void HookServer::checkFolder(Listening& listening) {
    if (monotonicSeconds() < listening.remakeDue) return;
    listening.remakeDue = kNever;
    const int previous = listening.listener;
    const Remake remake = remakeFolder(listening.listening);
    if (listening.listening.get() != previous) {
        listening.listener = listening.listening.get();
        listening.watch(listening.listener, EPOLLIN);
    }
    // The folder there now, whatever came of the look.
    listening.folder.rewatch();
    (void)listening.folder.changed();  // what the remaking itself did
    if (remake.kind == Remake::Kind::failed) {
        listening.remakeDue = monotonicSeconds() + workers_->options.remakeRetry;
        if (!std::exchange(listening.remakeFailing, true)) {
            logToSystem("the state folder could not be made again: " + remake.reason);
            if (onFolderRemakeFailed) onFolderRemakeFailed(remake.reason);
        }
        return;
    }
    listening.remakeFailing = false;
    if (remake.kind == Remake::Kind::remade && onFolderRemade) onFolderRemade();
}

std::optional<HookServer::Accepted> HookServer::acceptWaiting(Listening& listening) {
    for (;;) {
        // Blocking, as the answer is written; what comes before the secret
        // is read without waiting, whatever the mode.
        int fd = ::accept4(listening.listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
            // Out of descriptors or memory: keep listening rather than go deaf.
            std::this_thread::sleep_for(kAcceptRetryPause);
            return std::nullopt;
        }
        // Another user's process is turned away before it costs anything.
        auto peer = Wire::peerUserId(fd);
        if (!peer || *peer != workers_->owner) {
            ::close(fd);
            continue;
        }
        // Descriptors are numbered from the lowest free: a high one means
        // the process is close to its limit.
        const size_t limit = descriptorLimit();
        if (size_t(fd) + workers_->options.descriptorsLeftToOthers >= limit) {
            ::close(fd);
            if (!std::exchange(listening.descriptorsShort, true))
                logToSystem("the hook server answers no more calls at once: the process is close to its limit of "
                            "open files, and the agents answer for themselves meanwhile");
            continue;
        }
        if (size_t(fd) + 2 * workers_->options.descriptorsLeftToOthers < limit) listening.descriptorsShort = false;
        workers_->admit();
        // With a follower to lead on, this thread waits for the request
        // itself. Only then: a connection that has not shown the secret never
        // gets a thread of its own, and one that stays silent keeps no caller
        // waiting, as the next goes to the new leader.
        workers_->reads(fd);
        if (workers_->passLead()) return Accepted{fd, {}, monotonicSeconds() + workers_->options.requestTimeout, false};
        workers_->requestRead(fd);
        if (!listening.watch(fd, EPOLLIN | EPOLLRDHUP)) {
            ::close(fd);
            workers_->closed();
            continue;
        }
        if (auto quietest = listening.unverified.add(fd, monotonicSeconds())) {
            if (!std::exchange(listening.crowded, true))
                logToSystem("the hook server closes connections that send nothing: too many are open at once");
            drop(listening, *quietest);
        } else if (listening.unverified.size() < workers_->options.maxUnverifiedConnections / 2) {
            listening.crowded = false;
        }
    }
}

// Waits on the socket and reads connections without ever waiting on one:
// each is served as soon as a follower can take the lead, or read here as
// its bytes come, until it has shown the secret, has shown something else,
// has run out of time, or makes room for a newer one. Events left unhandled
// when the lead passes on stay pending for the next leader.
std::optional<HookServer::Accepted> HookServer::lead() {
    Listening& listening = *listening_;
    epoll_event ready[kEventsPerWait];
    for (;;) {
        int waitMilliseconds = -1;
        const double next = std::min(listening.unverified.nextDeadline().value_or(kNever), listening.remakeDue);
        if (next != kNever)
            waitMilliseconds = static_cast<int>(std::ceil(std::clamp(next - monotonicSeconds(), 0.0, 3600.0) * 1000));
        const int count = ::epoll_wait(listening.events.get(), ready, kEventsPerWait, waitMilliseconds);
        {
            std::lock_guard guard(workers_->mutex);
            if (workers_->stopping) break;
        }
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == listening.wake) continue;
            if (fd == listening.folder.fd()) {
                if (listening.folder.changed())
                    listening.remakeDue = monotonicSeconds() + workers_->options.remakeDelay;
                continue;
            }
            if (fd == listening.listener) {
                if (auto taken = acceptWaiting(listening)) return taken;
                continue;
            }
            auto verdict = listening.unverified.read(fd, monotonicSeconds());
            if (verdict.kind == UnverifiedConnections::Verdict::Kind::refused) {
                drop(listening, fd);
            } else if (verdict.kind == UnverifiedConnections::Verdict::Kind::verified) {
                ::epoll_ctl(listening.events.get(), EPOLL_CTL_DEL, fd, nullptr);
                if (auto mine = serveOrHandOff(Accepted{fd, std::move(verdict.bytes), verdict.deadline})) return mine;
            }
        }
        for (int fd : listening.unverified.expire(monotonicSeconds())) drop(listening, fd);
        checkFolder(listening);
    }
    workers_->leaveLead();
    return std::nullopt;
}

void HookServer::drop(Listening& listening, int fd) {
    ::epoll_ctl(listening.events.get(), EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    workers_->closed();
}

// Once no thread leads: closes the connections still before their secret and the socket.
void HookServer::stopListening() {
    if (!listening_) return;
    for (int fd : listening_->unverified.releaseAll()) drop(*listening_, fd);
    listening_.reset();
    wake_.reset();
}

void HookServer::stop() {
    std::lock_guard guard(lock_);
    if (!running_) return;
    running_ = false;
    {
        // Under the lock, so that a thread waiting for the lead sees it.
        std::lock_guard workersGuard(workers_->mutex);
        workers_->stopping = true;
    }
    workers_->turn.notify_all();
    const uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
    {
        // The lead passed on and not yet taken is taken by nobody now.
        std::unique_lock workersGuard(workers_->mutex);
        workers_->idle.wait(workersGuard, [&] { return !workers_->leading; });
        workers_->leadFree = false;
    }
    stopListening();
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
