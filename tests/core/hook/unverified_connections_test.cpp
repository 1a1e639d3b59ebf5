/*
 * Checks how a server holds new connections until they have sent the request prefix that contains
 * the secret. A connection is added with the current time and read when bytes arrive; it leaves
 * when it is verified or refused, evicted by a newer one, expired or released. Times are plain
 * numbers passed in by the caller, so nothing here waits on a clock. The holder works with
 * descriptor numbers only, while each test's Pair owns the sockets and closes them.
 */
#include "core/hook/unverified_connections.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/base/scoped_fd.h"
#include "core/hook/hook_wire.h"

namespace quillaro {
namespace {

// Longer than the 20 bytes that the partial cases send, so those always stop short of the full
// prefix. It needs no JSON escaping, as the test below looks for it in the prefix unchanged.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
using Kind = UnverifiedConnections::Verdict::Kind;

// One connection: the server's end is held, the peer's end is the test's.
struct Pair {
    // Non-blocking, because some cases read with little or nothing sent, where a blocking socket
    // could hang the test.
    Pair() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds);
        server.reset(fds[0]);
        peer.reset(fds[1]);
    }
    ScopedFd server, peer;
};

// What the peer sends before the server reads, and what the server makes of it.
TEST(UnverifiedConnectionsTest, OnlyTheSecretsPrefixVerifies) {
    const std::string line = Wire::encode(HookRequest{.agent = "claude", .event = "Stop"}, kSecret);
    const std::string prefix = Wire::requestPrefix(kSecret);
    // The encoder and requestPrefix must agree byte for byte, or genuine requests would be
    // refused.
    ASSERT_TRUE(line.starts_with(prefix));
    ASSERT_NE(prefix.find(kSecret), std::string::npos);
    struct Case {
        const char* name;
        std::string sent;
        bool hangUp;
        Kind expected;
    };
    // The longer secret begins with the right one, so the prefix has to cover what follows the
    // secret to tell them apart. An incomplete prefix waits while the peer is connected and is
    // refused once it has gone.
    const Case cases[] = {
        {"the whole line", line, false, Kind::verified},
        {"the prefix alone", prefix, false, Kind::verified},
        {"part of the prefix", prefix.substr(0, 20), false, Kind::waiting},
        {"nothing", "", false, Kind::waiting},
        {"another secret", Wire::encode(HookRequest{}, "fedcba9876543210fedcba9876543210"), false, Kind::refused},
        {"a longer secret", Wire::encode(HookRequest{}, std::string(kSecret) + "0"), false, Kind::refused},
        {"a short line", "hello\n", false, Kind::refused},
        {"part of the prefix, then gone", prefix.substr(0, 20), true, Kind::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnverifiedConnections connections(prefix, 4, 10);
        Pair pair;
        ASSERT_EQ(connections.add(pair.server.get(), 0), std::nullopt);
        ASSERT_EQ(::send(pair.peer.get(), c.sent.data(), c.sent.size(), 0), static_cast<ssize_t>(c.sent.size()));
        // Closed after sending, so the server still finds the 20 bytes and then the end of the
        // stream.
        if (c.hangUp) pair.peer.reset();
        auto verdict = connections.read(pair.server.get(), 1);
        EXPECT_EQ(verdict.kind, c.expected);
        EXPECT_EQ(connections.size(), c.expected == Kind::waiting ? 1u : 0u);
        if (c.expected == Kind::verified) {
            EXPECT_EQ(verdict.bytes, prefix) << "nothing past the prefix is taken in";
            // Added at 0 with a limit of 10. The read at 1 does not extend the deadline.
            EXPECT_EQ(verdict.deadline, 10);
        }
    }
}

TEST(UnverifiedConnectionsTest, TheQuietestMakesRoomAndTimeRunsOut) {
    // Room for two connections, each with 10 units of time from when it was added.
    UnverifiedConnections connections(Wire::requestPrefix(kSecret), 2, 10);
    Pair a, b, c;
    EXPECT_EQ(connections.add(a.server.get(), 0), std::nullopt);
    EXPECT_EQ(connections.add(b.server.get(), 1), std::nullopt);
    EXPECT_EQ(connections.nextDeadline(), 10);
    // Heard from after b was taken: b is the quietest now.
    ASSERT_EQ(::send(a.peer.get(), "{", 1, 0), 1);
    EXPECT_EQ(connections.read(a.server.get(), 2).kind, Kind::waiting);
    // a was last heard from at 2 and b at 1, so b makes room. Its descriptor is returned for the
    // caller to close.
    EXPECT_EQ(connections.add(c.server.get(), 3), b.server.get());
    EXPECT_EQ(connections.size(), 2u);
    // An event for b in the same batch as its eviction: the caller closed it
    // already, and must not close it (or a newer connection in its number) again.
    ASSERT_EQ(::send(b.peer.get(), "x", 1, 0), 1);
    EXPECT_EQ(connections.read(b.server.get(), 3).kind, Kind::waiting);
    EXPECT_EQ(connections.expire(9.5), std::vector<int>{});
    // Hearing from a saved it from eviction but left its deadline at 0 + 10, and a deadline counts
    // as passed at the exact moment. c, added at 3, remains until 13.
    EXPECT_EQ(connections.expire(10), std::vector<int>{a.server.get()});
    EXPECT_EQ(connections.nextDeadline(), 13);
    EXPECT_EQ(connections.releaseAll(), std::vector<int>{c.server.get()});
    EXPECT_EQ(connections.nextDeadline(), std::nullopt);
}

// The unequal pairs differ in the last character, in length and in the first character, so a
// comparison that forgets an early or late difference fails here.
TEST(UnverifiedConnectionsTest, SecretComparison) {
    EXPECT_TRUE(constantTimeEqual("abc", "abc"));
    EXPECT_TRUE(constantTimeEqual("", ""));
    EXPECT_FALSE(constantTimeEqual("abc", "abd"));
    EXPECT_FALSE(constantTimeEqual("abc", "abcd"));
    EXPECT_FALSE(constantTimeEqual("xbc", "abc"));
}

}  // namespace
}  // namespace quillaro
