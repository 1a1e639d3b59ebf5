#include "core/hook/hook_server.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "core/base/clock.h"
#include "core/hook/decision_broker.h"
#include "core/hook/hook_client.h"
#include "support/as_root.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::eventually;
using testing::writeTextFile;

constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

// Runs `body` in a forked process and collects what it writes to its pipe:
// the hook client on the far side of a real socket, as the helper would be.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<std::string()>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            std::string report = body();
            ssize_t ignored = ::write(fds[1], report.data(), report.size());
            (void)ignored;
            ::_exit(0);
        }
        ::close(fds[1]);
        pipe_.reset(fds[0]);
    }
    ~ChildProcess() { result(); }
    pid_t pid() const { return pid_; }

    // Everything the child reported, once it has ended.
    const std::string& result() {
        if (pid_ > 0) {
            char buffer[4096];
            ssize_t count;
            while ((count = ::read(pipe_.get(), buffer, sizeof buffer)) > 0) report_.append(buffer, static_cast<size_t>(count));
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return report_;
    }

private:
    pid_t pid_ = -1;
    ScopedFd pipe_;
    std::string report_;
};

// What a client call gave, as one comparable text.
std::string describe(const HookClient::SendResult& result) {
    if (!result.ok()) return std::string(rawValue(result.failure));
    return result.response->output.stdoutText + "|" + std::to_string(result.response->output.exitCode);
}

HookRequest request(const std::string& event) {
    HookRequest r{.agent = "claude", .event = event, .pid = ::getpid()};
    r.payload = std::make_shared<const JSONValue>(*JSONValue::parse(R"({"session_id":"s1"})"));
    return r;
}

ScopedFd connectRaw(const std::string& path) {
    auto address = Wire::makeAddress(path);
    ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!address || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0) fd.reset();
    return fd;
}

// The server has closed its end: reading gives the end of the stream at once.
bool closedByServer(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// A server in a fresh home whose handler echoes the event and counts calls.
struct ServerFixture {
    explicit ServerFixture(HookServer::Options options = {}, HookServer::Handler handler = nullptr)
        : paths(home.path()) {
        EXPECT_TRUE(paths.ensureDirectories().ok());
        if (!handler) {
            handler = [this](const HookRequest& r, const ClientProbe&) {
                ++calls;
                lastPid = r.pid;
                return HookResponse{HookOutput{r.agent + ":" + r.event + ":" +
                                                   *r.payload->get("session_id")->stringValue(),
                                               2}};
            };
        }
        server = std::make_unique<HookServer>(paths, kSecret, handler, options);
    }

    std::string send(const std::string& event, const std::string& secret = kSecret) {
        ChildProcess child([&] { return describe(HookClient::send(request(event), paths, secret, 1, 5)); });
        return child.result();
    }

    TempDir home;
    QuillaroPaths paths;
    std::atomic<int> calls{0};
    std::atomic<int> lastPid{0};
    std::unique_ptr<HookServer> server;
};

TEST(HookServerTest, AnswersAClientInAnotherProcess) {
    ServerFixture fixture;
    ASSERT_TRUE(fixture.server->start().ok());
    struct stat st{};
    ASSERT_EQ(::lstat(fixture.paths.socketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2");
    EXPECT_EQ(fixture.calls, 1);
    EXPECT_NE(fixture.lastPid, 0);
    EXPECT_NE(fixture.lastPid, ::getpid()) << "the request came from the child";
}

TEST(HookServerTest, WrongSecretIsClosedWithoutAnAnswer) {
    ServerFixture fixture;
    ASSERT_TRUE(fixture.server->start().ok());
    EXPECT_EQ(fixture.send("Stop", "fedcba9876543210fedcba9876543210"), "protocolError");
    EXPECT_EQ(fixture.send("Stop", std::string(kSecret) + "0"), "protocolError");
    EXPECT_EQ(fixture.calls, 0);
}

TEST(HookServerTest, PeerOfAnotherUserIsRefused) {
    if (!testing::runsAsRoot()) return;
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ServerFixture fixture;
    ASSERT_TRUE(fixture.server->start().ok());
    std::string path = fixture.paths.socketPath();

    // A peer of another user that holds the secret: first the permissions keep
    // it out; with them opened, the server's own check still turns it away.
    auto asNobody = [&] {
        ChildProcess child([&]() -> std::string {
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) return "setuid failed";
            ScopedFd fd = connectRaw(path);
            if (fd.get() < 0) return "no connection";
            Wire::writeAll(fd.get(), Wire::encode(request("Stop"), kSecret));
            return Wire::readLine(fd.get(), 5) ? "answered" : "closed";
        });
        return child.result();
    };
    EXPECT_EQ(asNobody(), "no connection");
    for (std::filesystem::path p = path; p != fixture.home.path().parent_path(); p = p.parent_path())
        ASSERT_EQ(::chmod(p.c_str(), p == path ? 0666 : 0711), 0) << p;
    EXPECT_EQ(asNobody(), "closed");
    EXPECT_EQ(fixture.calls, 0);
    EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2") << "the owner is still served";
}

// The state folder deleted under a running server: the folder, its secret
// and the socket come back and serve. When another server has taken the path
// before the first one looks, the other keeps it, its secret and its socket,
// also once the first one stops.
TEST(HookServerTest, AFolderDeletedUnderItIsMadeAgainUnlessAnotherServerTookIt) {
    ServerFixture fixture;
    std::atomic<int> remade{0};
    fixture.server->onFolderRemade = [&] { ++remade; };
    ASSERT_TRUE(fixture.server->start().ok());
    std::filesystem::remove_all(fixture.paths.appSupport());
    ASSERT_TRUE(eventually([&] { return remade == 1; }, 10));
    EXPECT_TRUE(fixture.paths.holdsSecret(kSecret));
    EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2");

    std::filesystem::remove_all(fixture.paths.appSupport());
    ASSERT_TRUE(fixture.paths.ensureDirectories().ok());
    const std::string otherSecret(40, 'o');
    ASSERT_TRUE(fixture.paths.storeSecret(otherSecret).ok());
    HookServer other(fixture.paths, otherSecret, [](const HookRequest&, const ClientProbe&) {
        return HookResponse{HookOutput{"other", 0}};
    });
    ASSERT_TRUE(other.start().ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the first server's look
    EXPECT_EQ(remade, 1);
    EXPECT_TRUE(fixture.paths.holdsSecret(otherSecret));
    EXPECT_EQ(fixture.send("Stop", otherSecret), "other|0");
    fixture.server->stop();
    EXPECT_EQ(fixture.send("Stop", otherSecret), "other|0");
}

// What is in the way when the folder is to be made again: the server says so
// once, keeps trying, and counts the folder made again only once its socket
// listens. Each blocker is taken away by a change that only a retry sees
// (the parent's parent) or that a watch of the parent sees.
TEST(HookServerTest, AFolderThatCannotBeMadeAgainIsTriedUntilItListens) {
    struct Case {
        const char* what;
        // The path of the blocker, from the state folder.
        std::function<std::filesystem::path(const std::filesystem::path&)> blocker;
        bool folderBlocker;  // a folder, else a file
    };
    const Case cases[] = {
        {"a file where the folder was", [](const std::filesystem::path& folder) { return folder; }, false},
        {"a file where its parent was", [](const std::filesystem::path& folder) { return folder.parent_path(); }, false},
        {"a folder where the socket goes", [](const std::filesystem::path& folder) { return folder / "quillaro.sock"; },
         true},
    };
    for (const Case& c : cases) {
        // Long enough that the blocker lands before the first look.
        ServerFixture fixture({.remakeDelay = 1.0, .remakeRetry = 0.1});
        std::atomic<int> remade{0};
        std::mutex lock;
        std::vector<std::string> failures;
        fixture.server->onFolderRemade = [&] { ++remade; };
        fixture.server->onFolderRemakeFailed = [&](const std::string& reason) {
            std::lock_guard guard(lock);
            failures.push_back(reason);
        };
        ASSERT_TRUE(fixture.server->start().ok()) << c.what;
        const std::filesystem::path folder = fixture.paths.appSupport();
        const std::filesystem::path blocker = c.blocker(folder);
        std::filesystem::remove_all(c.folderBlocker ? folder : blocker);
        if (c.folderBlocker) std::filesystem::create_directories(blocker);
        else writeTextFile(blocker, "x");
        ASSERT_TRUE(eventually([&] {
            std::lock_guard guard(lock);
            return !failures.empty();
        }, 10)) << c.what;
        EXPECT_EQ(remade, 0) << c.what;
        std::filesystem::remove(blocker);
        ASSERT_TRUE(eventually([&] { return remade == 1; }, 10)) << c.what;
        EXPECT_TRUE(fixture.paths.holdsSecret(kSecret)) << c.what;
        EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2") << c.what;
        std::lock_guard guard(lock);
        EXPECT_EQ(failures.size(), 1u) << c.what;
    }
}

TEST(HookServerTest, StaleSocketIsReplacedLiveOneIsNotTakenOver) {
    ServerFixture fixture;
    std::string path = fixture.paths.socketPath();
    {
        // A socket file left by a run that ended without cleaning up.
        ScopedFd old(::socket(AF_UNIX, SOCK_STREAM, 0));
        auto address = Wire::makeAddress(path);
        ASSERT_EQ(::bind(old.get(), reinterpret_cast<sockaddr*>(&*address), sizeof *address), 0);
    }
    ASSERT_TRUE(fixture.server->start().ok());
    EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2");

    std::atomic<int> intruderCalls{0};
    HookServer intruder(fixture.paths, kSecret, [&](const HookRequest&, const ClientProbe&) {
        ++intruderCalls;
        return HookResponse{};
    });
    Status started = intruder.start();
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error().code, EADDRINUSE);
    EXPECT_NE(started.error().message.find("already"), std::string::npos) << started.error().message;
    EXPECT_FALSE(intruder.isRunning());
    EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2");
    EXPECT_EQ(intruderCalls, 0);
}

// Serves one call, then lets its thread settle into following, so that the
// leader takes the next connection itself as soon as it is accepted.
void leaveAnIdleFollower(ServerFixture& fixture) {
    ASSERT_EQ(fixture.send("Stop"), "claude:Stop:s1|2");
    ASSERT_TRUE(fixture.server->waitUntilIdle(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Read by the leader among others (no follower yet), or taken by the leader
// itself, a follower leading on.
TEST(HookServerTest, SilentConnectionIsClosedAfterTheRequestTimeout) {
    for (bool afterACall : {false, true}) {
        SCOPED_TRACE(afterACall ? "taken by the leader" : "read among others");
        ServerFixture fixture(HookServer::Options{.requestTimeout = 0.2});
        ASSERT_TRUE(fixture.server->start().ok());
        if (afterACall) leaveAnIdleFollower(fixture);
        ScopedFd fd = connectRaw(fixture.paths.socketPath());
        ASSERT_GE(fd.get(), 0);
        EXPECT_EQ(Wire::readLine(fd.get(), 10), std::nullopt);
        EXPECT_TRUE(closedByServer(fd.get())) << "not ended by our own wait";
        EXPECT_TRUE(fixture.server->waitUntilIdle(5));
    }
}

// A leader that takes a connection before it has shown the secret checks it
// as it checks those it reads among others: a wrong prefix is closed at
// once, without waiting for the rest of its line; a silent one keeps no
// caller waiting; stopping closes it.
TEST(HookServerTest, ALeaderTakingAConnectionChecksTheSecretBeforeReadingTheLine) {
    ServerFixture fixture(HookServer::Options{.requestTimeout = 30});
    ASSERT_TRUE(fixture.server->start().ok());
    const std::string path = fixture.paths.socketPath();
    leaveAnIdleFollower(fixture);

    ScopedFd wrong = connectRaw(path);
    const std::string guess = Wire::encode(request("Stop"), "fedcba9876543210fedcba9876543210");
    ASSERT_TRUE(Wire::writeAll(wrong.get(), guess.substr(0, Wire::requestPrefix(kSecret).size())));
    EXPECT_EQ(Wire::readLine(wrong.get(), 5), std::nullopt);
    EXPECT_TRUE(closedByServer(wrong.get())) << "held until the line's end or the request timeout";
    ASSERT_TRUE(fixture.server->waitUntilIdle(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    ScopedFd silent = connectRaw(path);
    ASSERT_TRUE(eventually([&] { return !fixture.server->waitUntilIdle(0); }));
    EXPECT_EQ(fixture.send("Notification"), "claude:Notification:s1|2");
    fixture.server->stop();
    EXPECT_EQ(Wire::readLine(silent.get(), 5), std::nullopt);
    EXPECT_TRUE(closedByServer(silent.get()));
    EXPECT_EQ(fixture.calls, 2);
}

// A peer that sends its request and then never reads (nor closes) ties up
// no worker past the answer's time-out, however long the answer.
TEST(HookServerTest, PeerThatNeverReadsItsAnswerIsLetGo) {
    constexpr size_t kAnswerBytes = 8 * 1024 * 1024;
    ServerFixture fixture(HookServer::Options{.answerTimeout = 0.2}, [](const HookRequest& r, const ClientProbe&) {
        return HookResponse{HookOutput{r.event == "Stop" ? std::string(kAnswerBytes, 'x') : r.event, 0}};
    });
    ASSERT_TRUE(fixture.server->start().ok());
    ScopedFd fd = connectRaw(fixture.paths.socketPath());
    ASSERT_TRUE(Wire::writeAll(fd.get(), Wire::encode(request("Stop"), kSecret)));
    ASSERT_TRUE(eventually([&] { return !fixture.server->waitUntilIdle(0); }));  // taken by a worker
    EXPECT_TRUE(fixture.server->waitUntilIdle(10));

    // The server has closed its end with the answer cut short.
    const timeval limit{.tv_sec = 5, .tv_usec = 0};
    ASSERT_EQ(::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit), 0);
    size_t received = 0;
    char buffer[65536];
    ssize_t count;
    while ((count = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0) received += static_cast<size_t>(count);
    EXPECT_EQ(count, 0);
    EXPECT_LT(received, kAnswerBytes);
    EXPECT_EQ(fixture.send("Notification"), "Notification|0") << "still served afterwards";
}

TEST(HookServerTest, LineWithoutLineFeedThenEndOfStreamIsServed) {
    ServerFixture fixture;
    ASSERT_TRUE(fixture.server->start().ok());
    ScopedFd fd = connectRaw(fixture.paths.socketPath());
    std::string line = Wire::encode(request("Notification"), kSecret);
    line.pop_back();
    ASSERT_TRUE(Wire::writeAll(fd.get(), line));
    ::shutdown(fd.get(), SHUT_WR);
    auto answer = Wire::readLine(fd.get(), 5);
    ASSERT_TRUE(answer);
    EXPECT_EQ(Wire::decodeResponse(*answer), (HookResponse{HookOutput{"claude:Notification:s1", 2}}));
}

TEST(HookServerTest, OverlongLineIsDropped) {
    ServerFixture fixture;
    ASSERT_TRUE(fixture.server->start().ok());
    ScopedFd fd = connectRaw(fixture.paths.socketPath());
    std::string line = Wire::encode(request("Stop"), kSecret);
    // White space inside the object, well past the limit before the line feed comes.
    line.insert(line.size() - 2, std::string(Wire::kMaxLineBytes + 200000, ' '));
    std::thread writer([&] { Wire::writeAll(fd.get(), line); });
    EXPECT_EQ(Wire::readLine(fd.get(), 30), std::nullopt);
    ::shutdown(fd.get(), SHUT_RDWR);
    writer.join();
    EXPECT_TRUE(fixture.server->waitUntilIdle(5));
    EXPECT_EQ(fixture.calls, 0);
}

TEST(HookServerTest, BlockedHandlerDoesNotHoldUpOthers) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> blocked{0};
    ServerFixture fixture({}, [&](const HookRequest& r, const ClientProbe&) {
        if (r.event == "PermissionRequest") {
            ++blocked;
            std::unique_lock guard(mutex);
            released.wait(guard, [&] { return release; });
        }
        return HookResponse{HookOutput{r.event, 0}};
    });
    ASSERT_TRUE(fixture.server->start().ok());
    ChildProcess held([&] { return describe(HookClient::send(request("PermissionRequest"), fixture.paths, kSecret, 1, 10)); });
    ASSERT_TRUE(eventually([&] { return blocked > 0; }));
    EXPECT_EQ(fixture.send("PostToolUse"), "PostToolUse|0");
    EXPECT_EQ(fixture.send("Stop"), "Stop|0");
    {
        std::lock_guard guard(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_EQ(held.result(), "PermissionRequest|0");
}

TEST(HookServerTest, StartAndStopLifecycle) {
    ServerFixture fixture(HookServer::Options{.requestTimeout = 30});
    std::string path = fixture.paths.socketPath();
    ASSERT_TRUE(fixture.server->start().ok());
    ASSERT_TRUE(fixture.server->start().ok()) << "a second start does nothing";
    EXPECT_TRUE(fixture.server->isRunning());

    // A connection still waiting for its request is closed by stop, not left for 30 s.
    ScopedFd waiting = connectRaw(path);
    ASSERT_GE(waiting.get(), 0);
    ASSERT_TRUE(eventually([&] { return !fixture.server->waitUntilIdle(0); }));  // taken by its thread
    fixture.server->stop();
    fixture.server->stop();
    EXPECT_FALSE(fixture.server->isRunning());
    EXPECT_EQ(Wire::readLine(waiting.get(), 5), std::nullopt);
    EXPECT_TRUE(fixture.server->waitUntilIdle(5));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(fixture.send("Stop"), "notRunning");

    ASSERT_TRUE(fixture.server->start().ok()) << "a stopped server starts again";
    EXPECT_EQ(fixture.send("Stop"), "claude:Stop:s1|2");
}

// The socket is the owner's alone from the moment it exists, and the umask,
// which every thread's new files follow, is not changed for it: the files
// another thread makes while the server starts (as it does again when its
// folder is made again) keep the user's mode.
TEST(HookServerTest, TheSocketIsPrivateAndOtherThreadsFilesKeepTheUmask) {
    ServerFixture fixture;
    TempDir elsewhere;
    const mode_t users = ::umask(022);
    std::atomic<bool> starting{true};
    std::atomic<int> made{0}, narrowed{0};
    std::thread maker([&] {
        const std::string path = (elsewhere / "file").string();
        while (starting) {
            ScopedFd file(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            struct stat status{};
            if (file.get() >= 0 && ::fstat(file.get(), &status) == 0 && (status.st_mode & 0777) != 0644) ++narrowed;
            ::unlink(path.c_str());
            ++made;
        }
    });
    int privateSockets = 0;
    constexpr int kStarts = 200;
    for (int i = 0; i < kStarts && fixture.server->start().ok(); ++i) {
        struct stat status{};
        if (::lstat(fixture.paths.socketPath().c_str(), &status) == 0 && (status.st_mode & 0777) == 0600)
            ++privateSockets;
        fixture.server->stop();
    }
    starting = false;
    maker.join();
    ::umask(users);
    EXPECT_EQ(privateSockets, kStarts);
    EXPECT_EQ(narrowed, 0) << "of " << made << " files";
}

// Connections that send nothing fill the cap: a caller past it is served at
// once, and the connection heard from least recently makes room for it.
TEST(HookServerTest, ACallerPastTheUnverifiedCapClosesTheQuietest) {
    ServerFixture fixture(HookServer::Options{.requestTimeout = 30, .maxUnverifiedConnections = 2});
    ASSERT_TRUE(fixture.server->start().ok());
    std::string path = fixture.paths.socketPath();
    ScopedFd first = connectRaw(path);
    ASSERT_TRUE(eventually([&] { return !fixture.server->waitUntilIdle(0); }));  // the first is taken before the second
    ScopedFd second = connectRaw(path);
    // The second has begun its line; the first, taken earlier, has sent nothing.
    const std::string line = Wire::encode(request("Stop"), kSecret);
    ASSERT_TRUE(Wire::writeAll(second.get(), line.substr(0, 5)));
    ScopedFd third = connectRaw(path);
    ASSERT_TRUE(Wire::writeAll(third.get(), line));
    auto answer = Wire::readLine(third.get(), 10);
    ASSERT_TRUE(answer);
    EXPECT_EQ(Wire::decodeResponse(*answer), (HookResponse{HookOutput{"claude:Stop:s1", 2}}));
    EXPECT_EQ(Wire::readLine(first.get(), 10), std::nullopt);
    EXPECT_TRUE(closedByServer(first.get()));

    // The second still gets its answer once the rest of its line comes.
    ASSERT_TRUE(Wire::writeAll(second.get(), line.substr(5)));
    answer = Wire::readLine(second.get(), 10);
    ASSERT_TRUE(answer);
    EXPECT_EQ(Wire::decodeResponse(*answer), (HookResponse{HookOutput{"claude:Stop:s1", 2}}));
    EXPECT_EQ(fixture.calls, 2);
    // Stopping closes connections still before their secret.
    ScopedFd idle1 = connectRaw(path), idle2 = connectRaw(path), idle3 = connectRaw(path);
    fixture.server->stop();
    EXPECT_EQ(Wire::readLine(idle3.get(), 10), std::nullopt);
}

TEST(HookServerTest, ProbeNoticesTheHelperHangingUp) {
    std::atomic<bool> sawQuietPeerAsConnected{false};
    std::atomic<bool> sawHangUp{false};
    std::atomic<bool> checkedQuiet{false};
    ServerFixture fixture({}, [&](const HookRequest&, const ClientProbe& probe) {
        sawQuietPeerAsConnected = !probe.isDisconnected();
        checkedQuiet = true;
        double deadline = monotonicSeconds() + 5;
        while (!probe.isDisconnected() && monotonicSeconds() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawHangUp = probe.isDisconnected();
        return HookResponse{};
    });
    ASSERT_TRUE(fixture.server->start().ok());
    ScopedFd fd = connectRaw(fixture.paths.socketPath());
    ASSERT_TRUE(Wire::writeAll(fd.get(), Wire::encode(request("Stop"), kSecret)));
    ASSERT_TRUE(eventually([&] { return checkedQuiet.load(); }));
    fd.reset();
    EXPECT_TRUE(fixture.server->waitUntilIdle(5));
    EXPECT_TRUE(sawQuietPeerAsConnected);
    EXPECT_TRUE(sawHangUp);
}

// A held request as the service makes it: the connection's thread waits in
// the broker, probing the connection, until the user answers or the helper dies.
TEST(HookServerTest, HeldRequestEndsByAnswerOrByTheHelperDying) {
    DecisionBroker broker;
    std::mutex mutex;
    std::optional<UUID> heldId;
    std::vector<DecisionBroker::Result> results;
    ServerFixture fixture({}, [&](const HookRequest&, const ClientProbe& probe) {
        UUID id = UUID::random();
        {
            std::lock_guard guard(mutex);
            heldId = id;
        }
        auto result = broker.wait(id, 30, [&] { return probe.isDisconnected(); });
        std::lock_guard guard(mutex);
        results.push_back(result);
        auto* decided = result.as<DecisionBroker::Result::Decided>();
        return HookResponse{HookOutput{decided && decided->decision.is<Decision::Allow>() ? "allowed" : "fail-safe", 0}};
    });
    ASSERT_TRUE(fixture.server->start().ok());
    auto heldRequest = [&] {
        std::optional<UUID> held;
        EXPECT_TRUE(eventually([&] {
            std::lock_guard guard(mutex);
            if (heldId && broker.isWaiting(*heldId)) held = heldId;
            return held.has_value();
        }));
        return held.value_or(UUID());
    };
    auto send = [&] { return describe(HookClient::send(request("PermissionRequest"), fixture.paths, kSecret, 1, 30)); };

    {
        ChildProcess helper(send);
        EXPECT_TRUE(broker.resolve(heldRequest(), Decision::allow()));
        EXPECT_EQ(helper.result(), "allowed|0");
    }
    {
        ChildProcess helper(send);
        UUID id = heldRequest();
        ASSERT_EQ(::kill(helper.pid(), SIGKILL), 0);
        helper.result();
        // Noticed while the wait's own time-out is still far off: the result is clientGone.
        EXPECT_TRUE(eventually([&] { return !broker.isWaiting(id); }));
    }
    EXPECT_TRUE(fixture.server->waitUntilIdle(5));
    std::lock_guard guard(mutex);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], DecisionBroker::Result::decided(Decision::allow()));
    EXPECT_EQ(results[1], DecisionBroker::Result::clientGone());
}

}  // namespace
}  // namespace quillaro
