/*
 * Checks the readers that turn each agent's transcript into one common list of events, with notes
 * for the user on what couldn't be read. Fixture files cover whole chats, and small files written
 * on the spot cover limits and failures. The expected events are compared as complete lists, so a
 * missing, extra or reordered event fails the test. Notes are compared word for word, so a change
 * of wording in a reader needs the same change here.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/records/bounded_file.h"
#include "core/records/codex_reader.h"
#include "core/records/conversation_jsonl_reader.h"
#include "core/records/generic_reader.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using Events = std::vector<TranscriptEvent>;
using Notes = std::vector<std::string>;
using E = TranscriptEvent;

std::filesystem::path fixture(const char* name) { return std::filesystem::path(QV_FIXTURES_DIR) / "records" / name; }

constexpr const char* kCursorNote =
    "Cursor's transcript records what it ran but not what each command printed, so test and build results may be missing.";

TEST(TranscriptReadersTest, EachAgentGetsItsReader) {
    testing::TempDir dir;
    testing::writeTextFile(dir / "t.jsonl", "");
    EXPECT_NE(dynamic_cast<ConversationJSONLReader*>(TranscriptReaders::reader(AgentKind::claude).get()), nullptr);
    auto cursor = TranscriptReaders::reader(AgentKind::cursor);
    // This has to be an ASSERT, because the static_cast below relies on the type. Claude and
    // Cursor share a reader class and differ in the agent it holds.
    ASSERT_NE(dynamic_cast<ConversationJSONLReader*>(cursor.get()), nullptr);
    EXPECT_EQ(static_cast<ConversationJSONLReader*>(cursor.get())->agent(), AgentKind::cursor);
    EXPECT_NE(dynamic_cast<CodexReader*>(TranscriptReaders::reader(AgentKind::codex).get()), nullptr);
    EXPECT_NE(dynamic_cast<GenericReader*>(TranscriptReaders::reader(AgentKind::antigravity).get()), nullptr);
}

TEST(ConversationJSONLReaderTest, ReadsAClaudeChat) {
    auto read = ConversationJSONLReader(AgentKind::claude).read(fixture("claude_chat.jsonl"));
    EXPECT_TRUE(read.notes.empty());
    const Date t0 = 1738314900.5, t1 = 1738314960.0;
    // Events without a time in the list are expected to have none; no time is carried over from
    // the line before. Assistant text made of blanks is kept as it is, unlike blank user text,
    // which cleanUserText drops.
    const Events expected{
        E::summary("Earlier: set up the parser"),
        E::meta("/home/me/app", "main", "abc-123"),
        E::user("Add a retry to the uploader", t0),
        E::title("Uploader retries"),
        E::assistant("I'll look at the uploader.", t1),
        E::tool(ToolUse{"t1", "Bash", ToolUse::Kind::shell, "npm test", {}, t1}),
        E::todos({{"Add retry", TodoItem::Status::inProgress}, {"Write tests", TodoItem::Status::pending}}),
        E::tool(ToolUse{"t3", "tool", ToolUse::Kind::other, std::nullopt, {}, t1}),
        E::result("t1", true, "1 failing\nuploader.test.js"),
        E::result(std::nullopt, false, "done"),
        E::user("Also log each retry"),
        E::assistant("   "),
    };
    EXPECT_EQ(read.events, expected);
}

TEST(ConversationJSONLReaderTest, CursorNoteAndUnreadableFiles) {
    auto cursor = ConversationJSONLReader(AgentKind::cursor).read(fixture("cursor_chat.jsonl"));
    EXPECT_EQ(cursor.notes, Notes{kCursorNote});
    EXPECT_EQ(cursor.events, (Events{E::user("Rename the helper"), E::assistant("Renaming it."),
                                     E::tool(ToolUse{std::nullopt, "Write", ToolUse::Kind::write, std::nullopt, {"src/helper.ts"}, {}})}));

    testing::TempDir dir;
    // One line is JSON of a type that gives no event and the other isn't JSON. Both are passed
    // over, and the rest of the file would still be read.
    testing::writeTextFile(dir / "noise.jsonl", "{\"type\":\"progress\"}\nnot json\n");
    // The note on missing command output describes the format, so it appears even when no events
    // were found. For a file that can't be opened, the note about opening stands alone.
    EXPECT_EQ(ConversationJSONLReader(AgentKind::cursor).read(dir / "noise.jsonl"), (TranscriptRead{{}, {kCursorNote}}));
    const TranscriptRead unopened{{}, {"The transcript file couldn't be opened."}};
    EXPECT_EQ(ConversationJSONLReader(AgentKind::cursor).read(dir / "missing.jsonl"), unopened);
    EXPECT_EQ(ConversationJSONLReader(AgentKind::claude).read(dir / "missing.jsonl"), unopened);
}

TEST(ConversationJSONLReaderTest, ToolOutputSnippetsAreCutAt400) {
    testing::TempDir dir;
    // The output goes into the JSON as it is, so it must not hold quotes, backslashes or line
    // breaks.
    auto line = [](const std::string& output) {
        return R"({"type":"user","message":{"content":[{"type":"tool_result","content":")" + output + R"("}]}})" "\n";
    };
    // Trimming comes before counting. The first output has 404 characters with its blanks and 400
    // without, so it stays whole. The second has 401 and becomes 399 and the ellipsis.
    testing::writeTextFile(dir / "t.jsonl", line("  " + std::string(400, 'a') + "  ") + line(std::string(401, 'b')));
    auto read = ConversationJSONLReader(AgentKind::claude).read(dir / "t.jsonl");
    // Stops the test before the indexing below if an event is missing.
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].as<E::ToolResult>()->snippet, std::string(400, 'a'));
    EXPECT_EQ(read.events[1].as<E::ToolResult>()->snippet, std::string(399, 'b') + "\u2026");
}

TEST(CodexReaderTest, ReadsASessionFile) {
    auto read = CodexReader().read(fixture("codex_session.jsonl"));
    // The times below are given as seconds after this one.
    const Date t = 1738404000.0;
    // The exit code in the output decides some of the failures: code 0 gives false and code 127
    // gives true. The patch call has no command, but lists the two files that its patch names. A
    // shell call whose command couldn't be found is still kept as an event.
    const Events expected{
        E::meta("/home/me/api", "fix-auth", "sess-1"),
        E::meta("/home/me/api", std::nullopt, "sess-1"),
        E::user("Fix the login bug", t + 3),
        E::assistant("Looking.\nFound it.", t + 5),
        E::tool(ToolUse{"c1", "shell", ToolUse::Kind::shell, "cargo test", {}, t + 6}),
        E::result("c1", true, "test result: FAILED"),
        E::tool(ToolUse{"c2", "exec_command", ToolUse::Kind::shell, std::nullopt, {}, t + 8}),
        E::tool(ToolUse{"c3", "apply_patch", ToolUse::Kind::edit, std::nullopt, {"src/auth.rs", "src/token.rs"}, t + 9}),
        E::result("c3", false, "Process exited with code 0\nSuccess."),
        E::todos({{"Find bug", TodoItem::Status::completed}, {"Fix bug", TodoItem::Status::inProgress}, {"Add test", TodoItem::Status::pending}}),
        E::result("c7", true, "bash: foo: not found\nProcess exited with code 127"),
        E::result(std::nullopt, false, "fine"),
    };
    EXPECT_EQ(read.events, expected);
    // The number in the note counts the sandbox calls in the session.
    EXPECT_EQ(read.notes, Notes{"Codex did part of this work through its code sandbox (2 calls), which doesn't itemize "
                                "individual file edits or commands in its record, so those lists may be incomplete."});
    EXPECT_EQ(CodexReader().read("/nonexistent/x.jsonl").notes, Notes{"The transcript file couldn't be opened."});
}

TEST(GenericReaderTest, JSONLinesComeFirst) {
    // Messages found as JSON lines are used as turns. The note tells the user that commands and
    // edits aren't covered.
    auto read = GenericReader().read(fixture("generic_json.jsonl"));
    EXPECT_EQ(read.events, (Events{E::user("Make the build\nfaster please"), E::assistant("Caching the deps."), E::user("And add a badge")}));
    EXPECT_EQ(read.notes, Notes{"Only the conversation could be read from this agent's transcript, not individual commands or file edits."});
}

TEST(GenericReaderTest, PlainTextTurns) {
    auto read = GenericReader().read(fixture("generic_plain.txt"));
    // A role name begins a turn only when it stands alone on its line. Text after the colon, or a
    // carriage return before the line feed, leaves the line inside the current turn.
    EXPECT_EQ(read.events, (Events{E::user("Please tidy the README"),
                                   E::assistant("Tidied.\nuser: this is not a marker\nassistant:\r\nstill the user turn")}));

    const Notes unknown{"This agent's transcript isn't in a format Quillaro can read yet, so only what Quillaro saw through hooks is used."};
    // A file that opens but has no known format gets a different note from one that can't be
    // opened.
    auto rejected = GenericReader().read(fixture("generic_rejected.txt"));
    EXPECT_TRUE(rejected.events.empty());
    EXPECT_EQ(rejected.notes, unknown);
    EXPECT_EQ(GenericReader().read("/nonexistent/t.txt").notes,
              Notes{"This agent's transcript couldn't be opened here. It may not be a text file."});
}

TEST(GenericReaderTest, TextOfAJSONValue) {
    // Lists are joined with a line feed, and elements without text are left out, so the image adds
    // no empty line. An object may hold its text one level down in content, but a list under text
    // isn't searched. Numbers and a null pointer give an empty string.
    auto text = [](const char* json) { return GenericReader::text(&*JSONValue::parse(json)); };
    EXPECT_EQ(text(R"("plain")"), "plain");
    EXPECT_EQ(text(R"([{"text":"a"},{"image":1},{"text":"b"}])"), "a\nb");
    EXPECT_EQ(text(R"({"content":{"text":"nested"}})"), "nested");
    EXPECT_EQ(text(R"({"text":[{"content":"not searched"}]})"), "");
    EXPECT_EQ(text("12"), "");
    EXPECT_EQ(GenericReader::text(nullptr), "");
}

// A sparse file: the given text at the start and at the end, zeros between.
void makeSparse(const std::filesystem::path& path, int64_t size, const std::string& head, const std::string& tail) {
    // The assertions leave this function but not the calling test, which goes on with whatever
    // file is there.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Gives the emptied file its full length without writing the zeros, so a very large file costs
    // little time or disk space.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // Starts the tail so that its last byte is the last byte of the file, which keeps the size
    // exact.
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<int64_t>(tail.size())), static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

TEST(ConversationJSONLReaderTest, TranscriptsPastTheLimitAreReadAsHeadAndTail) {
    testing::TempDir dir;
    const std::string first = R"({"type":"user","message":{"content":"first request"}})" "\n";
    // The line feed in front ends the run of zeros, so the JSON starts on a line of its own.
    const std::string last = "\n" R"({"type":"assistant","message":{"content":"latest work"}})" "\n";
    auto path = dir / "long.jsonl";

    // A file of exactly kMaxTotal bytes is still read whole. The zeros form one long line that
    // isn't JSON and gives no event.
    makeSparse(path, BoundedFile::kMaxTotal, first, last);
    auto whole = ConversationJSONLReader(AgentKind::claude).read(path);
    EXPECT_TRUE(whole.notes.empty());
    EXPECT_EQ(whole.events.size(), 2u);

    makeSparse(path, BoundedFile::kMaxTotal + 1, first, last);
    auto lines = BoundedFile::lines(path);
    ASSERT_TRUE(lines);
    // One byte over the limit skips far more than one byte, because head and tail together are
    // smaller than the limit: they keep kMaxTotal + 1 - 1,835,009 bytes.
    EXPECT_EQ(lines->skippedBytes, 1'835'009);
    auto read = ConversationJSONLReader(AgentKind::claude).read(path);
    // The size is cut to whole megabytes, not rounded: 1,835,009 bytes would round to 2.
    ASSERT_EQ(read.notes, Notes{"This was a long session, so about 1 MB from the middle was skipped. "
                                "The beginning and the most recent work were read."});
    // Both ends survive the skip, so the first request and the latest work are still there.
    EXPECT_EQ(read.events, (std::vector<TranscriptEvent>{TranscriptEvent::user("first request"),
                                                         TranscriptEvent::assistant("latest work")}));
}

}  // namespace
}  // namespace quillaro
