/*
 * Pins down the one-line JSON format that carries a hook request and its response, and the socket
 * helpers that move those lines. The codec tests encode a value, decode the line and compare it
 * with the original, or feed hand-written JSON to the decoder and check which members fall back
 * and which reject the line. The socket tests give each case a new connected pair, so unread bytes
 * and closed ends never leak into the next case.
 */
#include "core/hook/hook_wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace quillaro {
namespace {

// Fills the optional fields too, so that one equality check after a round trip covers them. The
// payload has slashes and non-ASCII text for the escaping checks, and PAGER is empty to show that
// an empty value survives and is not taken for an unset one.
HookRequest fullRequest() {
    HookRequest request{.agent = "claude", .event = "PreToolUse"};
    // The parse result is dereferenced unchecked, so this literal has to stay valid JSON.
    request.payload =
        std::make_shared<const JSONValue>(*JSONValue::parse(R"({"tool_input":{"command":"cat /tmp/x"},"note":"été ✓"})"));
    request.pid = 4242;
    request.host = "org.gnome.Terminal";
    request.agentPid = 77;
    request.noHold = true;
    request.environment = {{"PATH", "node_modules/.bin:/usr/bin"}, {"HOME", "/home/ada"}, {"PAGER", ""}};
    return request;
}

TEST(HookWireTest, RequestRoundTripsAsOneCompactLine) {
    std::string line = Wire::encode(fullRequest(), "s3cret/with-slash");
    ASSERT_FALSE(line.empty());
    // find gives the first line feed. If that is also the last byte, there is no earlier one that
    // would split the request in two for a reader of lines.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "only the final line feed";
    EXPECT_NE(line.find(R"(cat \/tmp\/x)"), std::string::npos) << line;
    EXPECT_NE(line.find("été ✓"), std::string::npos) << "non-ASCII written as itself";

    auto decoded = Wire::decode(line);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->secret, "s3cret/with-slash");
    // The two sides hold separately built payload objects behind their pointers, so this passes
    // only if equality compares the JSON itself and not the addresses.
    EXPECT_EQ(decoded->request, fullRequest());
}

TEST(HookWireTest, OptionalKeysAreWrittenOnlyWhenSet) {
    HookRequest plain{.agent = "codex", .event = "Stop"};
    std::string line = Wire::encode(plain, "k");
    // The quotes belong to the search text, so a key matches but the same word inside a longer
    // text does not.
    for (const char* key : {"\"host\"", "\"agentPid\"", "\"noHold\"", "\"environment\""})
        EXPECT_EQ(line.find(key), std::string::npos) << key << " in " << line;
    auto decoded = Wire::decode(line);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->request, plain);
}

TEST(HookWireTest, DecodeToleratesOddMembersAndRejectsBadLines) {
    // The defaults describe an accepted line without usable optional members, so a row spells out
    // only what differs: "-3, 9, true" means pid -3, agentPid 9, noHold set and an empty payload.
    struct Row {
        const char* line;
        bool accepted;
        int32_t pid = 0;
        std::optional<int32_t> agentPid = std::nullopt;
        bool noHold = false;
        bool emptyPayload = true;
    };
    // Version 1.0 equals 1 and passes, while true and "1" do not. secret, agent and event must be
    // present as text. The optional members are lenient: a pid of 1e10 exceeds the int32_t maximum
    // of 2147483647 and becomes 0, and an agentPid of 2.5 becomes absent. A byte that is not valid
    // UTF-8 rejects the whole line, even inside an otherwise good member.
    const Row rows[] = {
        // Members of the wrong form fall back instead of rejecting the line.
        {R"({"v":1,"secret":"k","agent":"a","event":"e","pid":12,"payload":{"x":1}})", true, 12, {}, false, false},
        {R"({"payload":[1],"event":"e","agent":"a","secret":"k","v":1.0,"pid":"12"})", true},
        {R"({"v":1,"secret":"k","agent":"a","event":"e","payload":"text","agentPid":null,"noHold":"yes"})", true},
        {R"({"v":1,"secret":"k","agent":"a","event":"e","pid":1e10,"agentPid":2.5})", true},
        {R"({"v":1,"secret":"k","agent":"a","event":"e","pid":-3,"agentPid":9,"noHold":true})", true, -3, 9, true},
        {"{\"v\":1,\"secret\":\"k\",\"agent\":\"a\",\"event\":\"e\"}\n", true},
        // Rejected lines.
        {R"({"v":2,"secret":"k","agent":"a","event":"e"})", false},
        {R"({"secret":"k","agent":"a","event":"e"})", false},
        {R"({"v":true,"secret":"k","agent":"a","event":"e"})", false},
        {R"({"v":"1","secret":"k","agent":"a","event":"e"})", false},
        {R"({"v":1,"secret":5,"agent":"a","event":"e"})", false},
        {R"({"v":1,"secret":"k","event":"e"})", false},
        {R"({"v":1,"secret":"k","agent":"a","event":null})", false},
        {R"([{"v":1}])", false},
        {"{\"v\":1,\"secret\":\"k\xff\",\"agent\":\"a\",\"event\":\"e\"}", false},
        {"not json", false},
        {"", false},
    };
    for (const Row& row : rows) {
        auto decoded = Wire::decode(row.line);
        ASSERT_EQ(decoded.has_value(), row.accepted) << row.line;
        if (!decoded) continue;
        EXPECT_EQ(decoded->request.pid, row.pid) << row.line;
        EXPECT_EQ(decoded->request.agentPid, row.agentPid) << row.line;
        EXPECT_EQ(decoded->request.noHold, row.noHold) << row.line;
        // Must be an assertion that stops the test, since the next line dereferences the object's
        // pairs.
        ASSERT_TRUE(decoded->request.payload->isObject()) << row.line;
        EXPECT_EQ(decoded->request.payload->objectPairs()->empty(), row.emptyPayload) << row.line;
    }
}

// A variable whose value is in doubt (given twice, or not as text) is left
// out: the service then judges as if the agent had not set it.
TEST(HookWireTest, EnvironmentKeepsOnlyVariablesGivenOnceAsText) {
    // The two raw literals join into one line. Neither PATH wins, whether first or last, and the
    // doubtful members do not cost the line its other variables.
    auto decoded = Wire::decode(
        R"({"v":1,"secret":"k","agent":"a","event":"e","environment":{"PATH":"/usr/bin","PATH":"bin:/usr/bin",)"
        R"("HOME":"/home/ada","PAGER":7}})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->request.environment, (AgentEnvironment{{"HOME", "/home/ada"}}));
}

TEST(HookWireTest, ResponseLines) {
    HookResponse response{HookOutput{"{\"decision\":\"block\",\"reason\":\"see /etc\"}", 2}};
    std::string line = Wire::encode(response);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(Wire::decodeResponse(line), response);

    // An absent output means the line is rejected. That differs from an accepted line without
    // usable members, which gives empty text and exit 0.
    struct Row { const char* line; std::optional<HookOutput> output; };
    // Only the version is required. An exit given as text, or as 4294967296 (2^32, too large for
    // 32 bits), reads as 0 and leaves the line accepted.
    const Row rows[] = {
        {R"({"v":1})", HookOutput{"", 0}},
        {R"({"exit":3,"stdout":"ok","v":1})", HookOutput{"ok", 3}},
        {R"({"v":1,"stdout":7,"exit":"3"})", HookOutput{"", 0}},
        {R"({"v":1,"exit":4294967296})", HookOutput{"", 0}},
        {R"({"v":2,"stdout":"ok"})", std::nullopt},
        {"{}", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        auto decoded = Wire::decodeResponse(row.line);
        ASSERT_EQ(decoded.has_value(), row.output.has_value()) << row.line;
        if (decoded) {
            EXPECT_EQ(decoded->output, *row.output) << row.line;
        }
    }
}

TEST(HookWireTest, IllFormedTextIsRepairedNotLost) {
    // 0xC3 opens a two-byte UTF-8 sequence, but a space follows, so the byte stands alone.
    // Encoding replaces just that byte with U+FFFD (EF BF BD) and keeps the space. Left as it was,
    // it would make the decoder reject the line.
    HookResponse response{HookOutput{"ok \xC3 done", 0}};
    auto decoded = Wire::decodeResponse(Wire::encode(response));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->output.stdoutText, "ok \xEF\xBF\xBD done");

    HookRequest request{.agent = "claude\xFF", .event = "Stop"};
    auto request2 = Wire::decode(Wire::encode(request, "k"));
    ASSERT_TRUE(request2);
    EXPECT_EQ(request2->request.agent, "claude\xEF\xBF\xBD");
}

TEST(HookWireTest, SocketAddressLimits) {
    // The longest accepted path is 103 bytes, which with its terminating null makes 104. That is
    // tighter than Linux needs, where sun_path has 108 bytes.
    EXPECT_TRUE(Wire::makeAddress(std::string(103, 'a')));
    EXPECT_FALSE(Wire::makeAddress(std::string(104, 'a')));
    EXPECT_FALSE(Wire::makeAddress(""));
    // The explicit length of 8 keeps the null inside the string. Without it the text would end at
    // "/tmp/a", a valid path, and the check would test nothing.
    EXPECT_FALSE(Wire::makeAddress(std::string("/tmp/a\0b", 8)));
    auto address = Wire::makeAddress("/tmp/q.sock");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->sun_family, AF_UNIX);
    EXPECT_STREQ(address->sun_path, "/tmp/q.sock");
}

// Both ends of a connected stream socket pair, closed at the end.
struct SocketPair {
    // -1 means no open descriptor. If socketpair fails, both stay -1 and the destructor closes
    // nothing.
    int reader = -1, writer = -1;
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            reader = fds[0];
            writer = fds[1];
        }
    }
    ~SocketPair() {
        closeWriter();
        if (reader >= 0) ::close(reader);
    }
    // Gives the reader its end of file. Resetting to -1 makes a second call harmless, so the
    // destructor cannot close a number that has since gone to another descriptor.
    void closeWriter() {
        if (writer >= 0) ::close(writer);
        writer = -1;
    }
};

TEST(HookWireTest, ReadLineFraming) {
    {
        SocketPair pair;
        ASSERT_TRUE(Wire::writeAll(pair.writer, "first\nsecond\n"));
        EXPECT_EQ(Wire::readLine(pair.reader, 5), "first");
    }
    {
        SocketPair pair;
        ASSERT_TRUE(Wire::writeAll(pair.writer, "no line feed"));
        pair.closeWriter();
        // End of file completes a last line that has no line feed, but when no byte came before
        // it, as in the next case, there is no line at all.
        EXPECT_EQ(Wire::readLine(pair.reader, 5), "no line feed");
    }
    {
        SocketPair pair;
        pair.closeWriter();
        EXPECT_EQ(Wire::readLine(pair.reader, 5), std::nullopt);
    }
    {
        SocketPair pair;  // silence: the time-out ends the wait; zero does not wait at all
        EXPECT_EQ(Wire::readLine(pair.reader, 0.05), std::nullopt);
        ASSERT_TRUE(Wire::writeAll(pair.writer, "ready\n"));
        // A complete line is already waiting here, yet a zero time-out still gives nothing.
        EXPECT_EQ(Wire::readLine(pair.reader, 0), std::nullopt);
    }
}

TEST(HookWireTest, ReadLineSizeLimit) {
    {
        SocketPair pair;  // exactly at the limit, then the line feed: still a line
        // The line may not fit in the socket's buffer, so the write can block until the other end
        // reads. Done on the same thread, it could wait forever.
        std::thread writer([&] { Wire::writeAll(pair.writer, std::string(Wire::kMaxLineBytes, 'x') + "\n"); });
        auto line = Wire::readLine(pair.reader, 30);
        // Joined before the assertion, which returns from the test on failure: destroying a thread
        // that is still joinable ends the process.
        writer.join();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->size(), Wire::kMaxLineBytes);
    }
    {
        SocketPair pair;  // past the limit without a line feed
        std::thread writer([&] {
            Wire::writeAll(pair.writer, std::string(Wire::kMaxLineBytes + 200000, 'x'));
            pair.closeWriter();
        });
        // An expectation, not an assertion, so that the shutdown and join below run even when it
        // fails. The reader gives up with bytes still unsent, and the writer could otherwise stay
        // blocked.
        EXPECT_EQ(Wire::readLine(pair.reader, 30), std::nullopt);
        ::shutdown(pair.reader, SHUT_RDWR);  // lets the writer finish
        writer.join();
    }
}

TEST(HookWireTest, WriteToAClosedPeerFailsWithoutSignal) {
    SocketPair pair;
    ::close(pair.reader);
    // Tells the destructor that this end is already closed.
    pair.reader = -1;
    // Writing to a closed peer normally raises SIGPIPE, which would kill the test program, so the
    // call must report the failure by its result alone.
    EXPECT_FALSE(Wire::writeAll(pair.writer, "anyone there?\n"));
    EXPECT_TRUE(Wire::writeAll(pair.writer, ""));
}

}  // namespace
}  // namespace quillaro
