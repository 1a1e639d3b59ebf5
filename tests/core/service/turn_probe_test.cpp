/*
 * Checks how the state of an agent's turn is worked out from the files the agent leaves on disk.
 * The Claude and Codex rules run on lines in memory first, then through TurnProbe::state on real
 * files, of which just the tail is read. Antigravity chats are read from SQLite step databases and
 * Cursor chats from transcripts under a home folder, so those tests build a temporary home and
 * pass its path in. The last tests cover a question left open in a Cursor transcript and the
 * telling of new user messages from those already known.
 */
#include "core/service/turn_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "tests/core/service/step_database.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::StepRow;
using testing::TempDir;
using testing::writeStepDatabase;
using testing::writeTextFile;

// The views point into the strings of the argument, so the vector has to outlive their use; the
// case tables below do.
std::vector<std::string_view> linesOf(const std::vector<std::string>& lines) {
    return {lines.begin(), lines.end()};
}

TEST(TurnProbeTest, ClaudeRuleReadsTheLastMainChainRecord) {
    // More text follows the marker, so it has to be recognised without matching the whole message.
    const std::string interrupted =
        R"({"type":"user","message":{"content":[{"type":"text","text":"[Request interrupted by user for tool use] and more"}]}})";
    const std::string prompt = R"({"type":"user","message":{"content":[{"type":"text","text":"fix it"}]}})";
    const std::string endTurn = R"({"type":"assistant","message":{"stop_reason":"end_turn","content":[{"type":"text","text":"done"}]}})";
    // The tool call outweighs the stop reason: with a tool still to run, end_turn does not mean
    // finished.
    const std::string endTurnWithTool =
        R"({"type":"assistant","message":{"stop_reason":"end_turn","content":[{"type":"tool_use","name":"Bash"}]}})";
    const std::string tokenLimit = R"({"type":"assistant","message":{"stop_reason":"max_tokens","content":[]}})";
    const std::string stopSequence = R"({"type":"assistant","message":{"stop_reason":"stop_sequence","content":[]}})";
    // Here the model name outweighs the stop reason, and the same end_turn that finishes a turn
    // elsewhere gives stopped.
    const std::string synthetic = R"({"type":"assistant","message":{"model":"<synthetic>","stop_reason":"end_turn"}})";
    const std::string sidechain = R"({"type":"user","isSidechain":true,"message":{"content":[{"text":"sub"}]}})";
    const std::string summary = R"({"type":"summary","summary":"x"})";

    // The last record that counts decides. In the sixth case the broken line, the summary and the
    // sidechain record are passed over and endTurn gives finished. A user record whose message is
    // a plain string instead of an object decides nothing, so that case is unknown, as is an empty
    // list.
    struct Case {
        std::vector<std::string> lines;
        TurnState expected;
    } cases[] = {
        {{prompt, interrupted}, TurnState::stopped},
        {{interrupted, prompt}, TurnState::running},
        {{endTurnWithTool}, TurnState::running},
        {{tokenLimit}, TurnState::running},
        {{stopSequence}, TurnState::finished},
        {{prompt, endTurn, sidechain, summary, "not json"}, TurnState::finished},
        {{synthetic}, TurnState::stopped},
        {{summary, R"({"type":"user","message":"text"})"}, TurnState::unknown},
        {{}, TurnState::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(TurnProbe::claudeState(linesOf(c.lines)), c.expected) << c.lines.size();
}

TEST(TurnProbeTest, CodexRuleSkipsOtherEventMessages) {
    const std::string started = R"({"type":"event_msg","payload":{"type":"task_started"}})";
    const std::string complete = R"({"type":"event_msg","payload":{"type":"task_complete"}})";
    const std::string aborted = R"({"type":"event_msg","payload":{"type":"turn_aborted"}})";
    const std::string tokens = R"({"type":"event_msg","payload":{"type":"token_count"}})";
    // Carries the payload type of a started task under another record type. Together with a token
    // count it gives unknown, so the outer type has to be checked as well.
    const std::string item = R"({"type":"response_item","payload":{"type":"task_started"}})";
    struct Case {
        std::vector<std::string> lines;
        TurnState expected;
    } cases[] = {
        {{started, complete, tokens}, TurnState::finished},
        {{complete, started, item}, TurnState::running},
        {{started, aborted}, TurnState::stopped},
        {{tokens, item}, TurnState::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(TurnProbe::codexState(linesOf(c.lines)), c.expected);
}

TEST(TurnProbeTest, TranscriptTailReadsTheLast64KiB) {
    TempDir dir;
    const std::string first =
        R"({"type":"user","message":{"content":[{"text":"[Request interrupted by user"}]}})" "\n";
    // The first record decides only while the tail still starts at it.
    for (int64_t size : {int64_t{65535}, int64_t{65536}, int64_t{65537}}) {
        std::string text = first;
        const std::string filler = "{\"type\":\"x\"}\n";
        while (text.size() + filler.size() < static_cast<size_t>(size)) text += filler;
        // The loop stops with 1 to 13 bytes missing, as the filler is 13 bytes long, so the
        // subtraction cannot wrap. Up to 12 spaces and a newline bring the file to the exact size,
        // and this blank last line must not affect the result.
        text += std::string(static_cast<size_t>(size) - text.size() - 1, ' ') + "\n";
        fs::path file = dir / ("t" + std::to_string(size) + ".jsonl");
        writeTextFile(file, text);
        ASSERT_EQ(fs::file_size(file), static_cast<uintmax_t>(size));
        auto reading = TurnProbe::state(AgentKind::claude, file);
        ASSERT_TRUE(reading);
        // 64 KiB is 65536 bytes. Up to that size the tail holds the whole file and the interrupted
        // record gives stopped. At 65537 the tail starts one byte in, the record has lost its
        // opening brace, and just filler is left, which gives unknown.
        EXPECT_EQ(reading->state, size <= 65536 ? TurnState::stopped : TurnState::unknown) << size;
        EXPECT_GT(reading->modified, 0);
    }
    EXPECT_FALSE(TurnProbe::state(AgentKind::claude, dir / "missing.jsonl"));
    // This file exists and was read above as a Claude transcript, so it is the agent kind that
    // yields nothing here.
    EXPECT_FALSE(TurnProbe::state(AgentKind::cursor, dir / "t65535.jsonl"));
}

TEST(TurnProbeTest, BadBytesSpoilOnlyTheirOwnLine) {
    TempDir dir;
    fs::path file = dir / "codex.jsonl";
    // The middle line is not JSON at all. The last one has a string ending in the first byte of a
    // two-byte UTF-8 character, yet it must still count: were it dropped, task_started would
    // decide and the state would be running.
    writeTextFile(file, "{\"type\":\"event_msg\",\"payload\":{\"type\":\"task_started\"}}\n\xff\xfe garbage\n"
                        "{\"type\":\"event_msg\",\"payload\":{\"type\":\"task_complete\",\"m\":\"caf\xc3\"}}\n");
    auto reading = TurnProbe::state(AgentKind::codex, file);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->state, TurnState::finished);
}

TEST(TurnProbeTest, UnsafeConversationIdsNeverReachTheDisk) {
    TempDir home;
    // A database that these ids would reach if they were taken as paths.
    writeStepDatabase(home.path(), "antigravity-ide", "x", {{1, 9, ""}});
    writeTextFile(home / ".cursor/projects/p/agent-transcripts/x/x.jsonl", "{}\n");
    // The third argument-like oddity is the length given for the id with a zero byte: without it
    // the string would end at the zero and become x, an id that does exist here. The id a..b names
    // no parent folder but is refused too, since it contains two dots in a row.
    for (std::string id : {std::string(), std::string("../conversations/x"), std::string("./x"), std::string(".."),
                           std::string("x\0y", 3), std::string("a..b")}) {
        EXPECT_FALSE(TurnProbe::isSafeConversationId(id)) << id;
        EXPECT_FALSE(TurnProbe::antigravity(id, home.path()));
        EXPECT_FALSE(TurnProbe::antigravityNewestStep(id, home.path()));
        EXPECT_FALSE(TurnProbe::cursorTranscript(id, home.path()));
    }
    EXPECT_TRUE(TurnProbe::isSafeConversationId("7b0c9d3e-1f2a-4b5c-8d9e-0a1b2c3d4e5f"));
}

TEST(TurnProbeTest, AntigravityReadsTheNewestStepOfTheFirstDatabaseFound) {
    TempDir home;
    // Only under the second folder.
    writeStepDatabase(home.path(), "antigravity", "only-second", {{1, 3, ""}, {4, 9, ""}, {2, 3, ""}});
    // The rows are out of order, so step 4 has to be found by its index and not as the last row.
    // Its second value, 9, gives the true flag; the step with 5 further down gives false.
    EXPECT_EQ(TurnProbe::antigravityNewestStep("only-second", home.path()), (NewestStep{4, true}));
    EXPECT_EQ(TurnProbe::antigravity("only-second", home.path())->state, TurnState::unknown);

    // An empty table under the first folder decides: the second is not consulted.
    writeStepDatabase(home.path(), "antigravity-ide", "empty", {});
    writeStepDatabase(home.path(), "antigravity", "empty", {{7, 9, "context canceled"}});
    // The two calls differ on an empty table: there is no newest step, but there is a reading,
    // with state unknown. Had the second folder been consulted, its step 7 would have shown up
    // here.
    EXPECT_FALSE(TurnProbe::antigravityNewestStep("empty", home.path()));
    EXPECT_EQ(TurnProbe::antigravity("empty", home.path())->state, TurnState::unknown);

    // The error differs from the "context canceled" used elsewhere in case and spelling and has a
    // prefix, and must still count as stopped.
    writeStepDatabase(home.path(), "antigravity-ide", "cancelled", {{1, 3, ""}, {2, 5, "rpc error: Context Cancelled"}});
    EXPECT_EQ(TurnProbe::antigravity("cancelled", home.path())->state, TurnState::stopped);
    EXPECT_EQ(TurnProbe::antigravityNewestStep("cancelled", home.path()), (NewestStep{2, false}));

    // With no database in either folder there is no reading at all, unlike the empty table, which
    // gives one.
    EXPECT_FALSE(TurnProbe::antigravity("absent", home.path()));
    // A file that is not a database gives nothing and is left as it was.
    writeTextFile(home / ".gemini/antigravity-ide/conversations/junk.db", "not sqlite");
    EXPECT_FALSE(TurnProbe::antigravityNewestStep("junk", home.path()));
    EXPECT_EQ(testing::readTextFile(home / ".gemini/antigravity-ide/conversations/junk.db"), "not sqlite");
}

// SQLite would wait for ever to open a pipe: a pipe at the database, or at
// a file it opens beside it, gives nothing at once.
TEST(TurnProbeTest, APipeInPlaceOfAStepDatabaseIsNotOpened) {
    TempDir home;
    const fs::path folder = home / ".gemini/antigravity-ide/conversations";
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "pipe.db").c_str(), 0600), 0);
    writeStepDatabase(home.path(), "antigravity-ide", "beside", {{1, 9, ""}});
    // The database itself is sound. SQLite looks under this name for a rollback journal left by an
    // unfinished write, so checking the main file alone would not be enough.
    ASSERT_EQ(::mkfifo((folder / "beside.db-journal").c_str(), 0600), 0);
    for (const char* id : {"pipe", "beside"}) {
        EXPECT_FALSE(TurnProbe::antigravity(id, home.path())) << id;
        EXPECT_FALSE(TurnProbe::antigravityNewestStep(id, home.path())) << id;
    }
}

TEST(TurnProbeTest, CursorTranscriptIsFoundInAnyProject) {
    TempDir home;
    // The first project has a transcripts folder without this chat, so the search has to go on to
    // the next project.
    fs::create_directories(home / ".cursor/projects/first/agent-transcripts");
    writeTextFile(home / ".cursor/projects/second/agent-transcripts/abc/abc.jsonl", "{}\n");
    EXPECT_EQ(TurnProbe::cursorTranscript("abc", home.path()),
              (home / ".cursor/projects/second/agent-transcripts/abc/abc.jsonl").string());
    EXPECT_FALSE(TurnProbe::cursorTranscript("other", home.path()));
    // A home without a .cursor folder has to give an empty result, not an exception.
    TempDir empty;
    EXPECT_FALSE(TurnProbe::cursorTranscript("abc", empty.path()));
}

TEST(TurnProbeTest, CursorPendingQuestionIsTheNewestAssistantToolCall) {
    TempDir dir;
    const std::string ask =
        R"({"role":"assistant","message":{"content":[{"type":"text","text":"One thing:"},)"
        R"({"type":"tool_use","name":"AskQuestion","input":{"question":"Which database?","options":["SQLite","Postgres"]}}]}})";
    const std::string text = R"({"role":"assistant","message":{"content":[{"type":"text","text":"Done."}]}})";
    const std::string user = R"({"role":"user","message":{"content":[{"type":"text","text":"hi"}]}})";
    // A question is pending until something newer settles it. A later assistant text, a user
    // message or a turn_ended record each does so; the blank line and the record with a number as
    // its role in the first case do not.
    struct Case {
        std::string file;
        bool asks;
    } cases[] = {
        {user + "\n" + ask + "\n\n{\"role\":7}\n", true},
        {ask + "\n" + text + "\n", false},
        {ask + "\n" + user + "\n", false},
        {ask + "\n{\"type\":\"turn_ended\"}\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        writeTextFile(dir / "t.jsonl", c.file);
        auto found = TurnProbe::cursorPendingQuestion(dir / "t.jsonl");
        ASSERT_EQ(found.has_value(), c.asks) << c.file;
        if (!found) continue;
        // Only the first case gets this far. Its file has four lines, one of them empty, and 3 is
        // the number of lines with text.
        EXPECT_EQ(found->lines, 3);
        EXPECT_EQ(found->question.recordText(), "Which database?\n• SQLite\n• Postgres");
    }
}

TEST(TurnProbeTest, UserMessagesAndNewMessages) {
    TempDir dir;
    writeTextFile(dir / "cursor.jsonl", "{\"role\":\"user\",\"text\":\"one\"}\n{\"role\":\"assistant\"}\n"
                                        "{\"role\": \"user\"}\n{\"role\":\"user\",\"text\":\"Yes, please!\"}\n");
    writeTextFile(dir / "antigravity.jsonl", "{\"type\":\"USER_INPUT\",\"content\":\"go\"}\n{\"type\":\"PLANNER_RESPONSE\"}\n");
    auto cursor = TurnProbe::userMessages(AgentKind::cursor, dir / "cursor.jsonl");
    ASSERT_TRUE(cursor);
    // Three records have the user role, but the one without text is not among the messages.
    EXPECT_EQ(cursor->size(), 2u);
    EXPECT_EQ(TurnProbe::userMessageCount(AgentKind::antigravity, dir / "antigravity.jsonl"), 1u);
    // The file exists and has user records, so the empty result comes from the agent kind.
    EXPECT_FALSE(TurnProbe::userMessages(AgentKind::claude, dir / "cursor.jsonl"));
    EXPECT_FALSE(TurnProbe::userMessages(AgentKind::cursor, dir / "missing.jsonl"));

    const std::vector<std::string> lines{"one", "Yes, please!"};
    // The count says how many messages were known before; those after it are new unless they match
    // one in sent. With count 1, "Yes, please!" matches "yes please", as case and punctuation are
    // ignored. With count 0, "one" is left over and counts as new. A sent text of punctuation
    // alone must not match everything.
    struct Case {
        size_t count;
        std::vector<std::string> sent;
        bool expected;
    } cases[] = {
        {2, {}, false},
        {1, {}, true},
        {1, {"yes please"}, false},
        {1, {"!!!"}, true},
        {0, {"yes please"}, true},
        {1, {"no"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(TurnProbe::hasNewMessage(lines, c.count, c.sent), c.expected) << c.count;
}

}  // namespace
}  // namespace quillaro
