#include "core/hook/hook_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "core/base/clock.h"
#include "support/as_root.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;

// A listener at a path that accepts one connection and runs a script on it,
// standing in for an application that misbehaves in a chosen way.
class ScriptedListener {
public:
    ScriptedListener(const std::string& path, std::function<void(int)> script) {
        auto address = Wire::makeAddress(path);
        listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        bound_ = address && ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&*address), sizeof *address) == 0 &&
                 ::listen(listener_.get(), 4) == 0;
        if (!bound_) return;
        thread_ = std::thread([this, script = std::move(script)] {
            ScopedFd connection(::accept(listener_.get(), nullptr, nullptr));
            if (connection.get() >= 0) script(connection.get());
        });
    }
    ~ScriptedListener() {
        ::shutdown(listener_.get(), SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
    }
    bool bound() const { return bound_; }

private:
    ScopedFd listener_;
    bool bound_ = false;
    std::thread thread_;
};

HookRequest sampleRequest() {
    HookRequest request{.agent = "claude", .event = "Stop"};
    request.payload = std::make_shared<const JSONValue>(*JSONValue::parse(R"({"session_id":"abc"})"));
    return request;
}

// Reads the request line and answers with `line` after `delay` seconds.
std::function<void(int)> answering(std::string line, double delay = 0) {
    return [line, delay](int fd) {
        Wire::readLine(fd, 5);
        if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        Wire::writeAll(fd, line);
    };
}

// Reads the request line and answers with `line` only once the client has
// given up and hung up (or after ten seconds, for a client that never does).
std::function<void(int)> answeringAfterHangUp(std::string line) {
    return [line](int fd) {
        Wire::readLine(fd, 5);
        pollfd peer{fd, POLLIN, 0};
        ::poll(&peer, 1, 10000);
        Wire::writeAll(fd, line);
    };
}

TEST(HookClientTest, AnsweredRequestCarriesTheSecretAndGetsTheResponse) {
    TempDir dir;
    std::string path = (dir / "q.sock").string();
    std::optional<DecodedRequest> seen;
    ScriptedListener listener(path, [&](int fd) {
        if (auto line = Wire::readLine(fd, 5)) seen = Wire::decode(*line);
        Wire::writeAll(fd, Wire::encode(HookResponse{HookOutput{"held", 2}}));
    });
    ASSERT_TRUE(listener.bound());
    auto result = HookClient::send(sampleRequest(), path, "the-secret", 1, 5);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.response->output, (HookOutput{"held", 2}));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->secret, "the-secret");
    EXPECT_EQ(seen->request, sampleRequest());
}

TEST(HookClientTest, FailuresSayWhichKind) {
    TempDir dir;
    struct Row {
        const char* name;
        std::function<void(int)> script;  // null: nothing listens
        HookClient::Failure failure;
    };
    const Row rows[] = {
        {"no application", nullptr, HookClient::Failure::notRunning},
        // Read, then closed without a word (as for a wrong secret). Closing before
        // the request is read may instead fail the write: notRunning.
        {"closed without an answer", [](int fd) { Wire::readLine(fd, 5); }, HookClient::Failure::protocolError},
        {"answer too late", answeringAfterHangUp(Wire::encode(HookResponse{})), HookClient::Failure::protocolError},
        {"wrong version", answering("{\"v\":2,\"stdout\":\"x\"}\n"), HookClient::Failure::protocolError},
        {"not JSON", answering("hello\n"), HookClient::Failure::protocolError},
    };
    for (const Row& row : rows) {
        std::string path = (dir / (std::string(row.name) + ".sock")).string();
        std::optional<ScriptedListener> listener;
        if (row.script) listener.emplace(path, row.script);
        auto result = HookClient::send(sampleRequest(), path, "k", 1, 0.3);
        EXPECT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.failure, row.failure) << row.name << ": " << result.reason;
        EXPECT_FALSE(result.reason.empty()) << row.name;
    }
}

TEST(HookClientTest, NotRunningComesAtOnce) {
    TempDir dir;
    // A stale socket file with nobody listening, a missing file and a path too long for an address.
    std::string stale = (dir / "stale.sock").string();
    { ScriptedListener gone(stale, [](int) {}); }
    ASSERT_TRUE(std::filesystem::exists(stale));
    for (const std::string& path : {stale, (dir / "missing.sock").string(), "/tmp/" + std::string(120, 'x')}) {
        double start = monotonicSeconds();
        auto result = HookClient::send(sampleRequest(), path, "k", 5, 5);
        EXPECT_EQ(result.failure, HookClient::Failure::notRunning) << path;
        EXPECT_LT(monotonicSeconds() - start, 2.0) << "did not wait for the connection time-out: " << path;
    }
}

TEST(HookClientTest, AnswerWithinTheTimeOutIsReturnedWhateverItsExitCode) {
    TempDir dir;
    std::string path = (dir / "q.sock").string();
    ScriptedListener listener(path, answering("{\"v\":1}\n", 0.1));
    auto result = HookClient::send(sampleRequest(), path, "k", 1, 5);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.response->output, HookOutput::silent());
}

TEST(HookClientTest, RefusesAListenerOfAnotherUser) {
    if (!testing::runsAsRoot()) return;
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    std::string path = (dir / "other.sock").string();
    int ready[2], report[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(report), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other user's listener: tells the parent it listens, then reports
        // how many bytes of a request reached it.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
        auto address = Wire::makeAddress(path);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0 || ::listen(fd, 4) != 0) ::_exit(3);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
        int connection = ::accept(fd, nullptr, nullptr);
        auto line = Wire::readLine(connection, 5);
        char got = line && !line->empty() ? 'Y' : 'N';
        if (::write(report[1], &got, 1) != 1) ::_exit(5);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    auto result = HookClient::send(sampleRequest(), path, "never-shown", 1, 2);
    EXPECT_EQ(result.failure, HookClient::Failure::notRunning) << result.reason;
    char got = 0;
    ASSERT_EQ(::read(report[0], &got, 1), 1);
    EXPECT_EQ(got, 'N') << "the request reached another user's listener";
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], report[0], report[1]}) ::close(fd);
}

}  // namespace
}  // namespace quillaro
