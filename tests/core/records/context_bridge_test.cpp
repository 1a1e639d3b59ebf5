/*
 * Checks how ContextBridge::build turns a session record and what Quillaro observed itself into
 * one ContextDocument. The line and block helpers produce transcript JSON; buildFrom writes it to
 * a file, points the source at it and builds. The source lives as long as the test, so fields set
 * for one build still apply to the next. Whatever could not be found out must be named in the
 * document's unavailable list.
 */
#include <gtest/gtest.h>

#include "core/records/context_bridge.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using Texts = std::vector<std::string>;
using CommandRun = ContextDocument::CommandRun;
using FileTouch = ContextDocument::FileTouch;

// These notices are compared word for word and in order, so a change of wording or order in the
// bridge has to be made here too.
const std::string kNoOriginal = "The original request wasn't found in the record, so the goal below is incomplete.";
const std::string kNoTasks =
    "The agent kept no task list, so \"done\" and \"still to do\" can't be separated reliably. Check the repository state.";
const std::string kNoTests = "No test run was recorded, so whether the code passes is unknown.";
const std::string kNoFolder = "The project folder isn't known.";

// A Claude Code transcript of the given message contents, one line each.
std::string userLine(const std::string& text) { return R"({"type":"user","message":{"content":)" + JSONValue::quote(text) + "}}\n"; }
// Takes blocks that are already JSON, unlike userLine, which quotes plain text. Passing bare text
// here would give a line that does not parse.
std::string agentLine(const std::string& blocksJSON) { return R"({"type":"assistant","message":{"content":)" + blocksJSON + "}}\n"; }
std::string textBlock(const std::string& text) { return R"([{"type":"text","text":)" + JSONValue::quote(text) + "}]"; }
// The id links the call to its resultLine, which says whether it failed. The input is inserted as
// it is and must be valid JSON.
std::string toolBlock(const std::string& id, const std::string& name, const std::string& input) {
    return R"([{"type":"tool_use","id":")" + id + R"(","name":")" + name + R"(","input":)" + input + "}]";
}
std::string resultLine(const std::string& id, bool isError, const std::string& output) {
    return R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":")" + id + R"(","is_error":)" +
           (isError ? "true" : "false") + R"(,"content":)" + JSONValue::quote(output) + "}]}}\n";
}

class ContextBridgeTest : public ::testing::Test {
protected:
    // Each call replaces the file, so a second build in the same test sees only its own
    // transcript, but the other fields of the source stay.
    ContextDocument buildFrom(const std::string& transcript) {
        testing::writeTextFile(dir / "chat.jsonl", transcript);
        source.transcriptPath = (dir / "chat.jsonl").string();
        return ContextBridge::build(source);
    }

    testing::TempDir dir;
    ContextSource source{.agent = AgentKind::claude, .sessionId = "s1"};
};

TEST_F(ContextBridgeTest, WithoutATranscriptEverythingUnknownIsNamed) {
    ContextDocument doc = ContextBridge::build(source);
    EXPECT_EQ(doc.unavailable, (Texts{"Quillaro doesn't know where this session's record is stored, so only what it saw through hooks is used.",
                                      kNoOriginal, kNoTasks, kNoTests, kNoFolder}));
    EXPECT_TRUE(doc.nextSteps.empty());

    // A path that leads nowhere gives another notice than no path at all. With the project path
    // set, the notice about the folder disappears.
    source.transcriptPath = (dir / "gone.jsonl").string();
    source.projectPath = "/home/me/app";
    EXPECT_EQ(ContextBridge::build(source).unavailable,
              (Texts{"The agent's session record wasn't found on this computer (it may have been moved or deleted).", kNoOriginal,
                     kNoTasks, kNoTests}));
}

TEST_F(ContextBridgeTest, ExtractsTheChat) {
    source.title = "From the service";
    const std::string question = "Should I also retry on 429 responses?";
    // The first messages have 6 and 11 characters and are passed over as the original request,
    // which is the third. Reading src/up.ts before writing it marks it as an existing file, while
    // src/retry.ts is first touched by a Write. The result "zz" belongs to no call.
    ContextDocument doc = buildFrom(
        R"({"type":"user","cwd":"/home/me/app","gitBranch":"main","message":{"content":"hi yes"}})" "\n" +
        userLine("Exactly 11!") + userLine("Add retries to the uploader please") + userLine("hi yes") +
        R"({"type":"custom-title","customTitle":"Ignored: the service's title stays"})" "\n" +
        agentLine(toolBlock("r1", "Read", R"({"file_path":"src/up.ts"})")) +
        agentLine(toolBlock("w1", "Write", R"({"file_path":"src/up.ts"})")) +
        agentLine(toolBlock("w2", "Write", R"({"file_path":"src/retry.ts"})")) +
        agentLine(toolBlock("e1", "Edit", R"({"file_path":"src/retry.ts"})")) +
        agentLine(toolBlock("g1", "Grep", R"({"path":"src/"})")) +
        agentLine(toolBlock("b1", "Bash", R"({"command":"npm test"})")) + resultLine("b1", true, "2 failing") +
        agentLine(toolBlock("b2", "Bash", R"({"command":"git status"})")) + resultLine("b2", false, "clean") +
        resultLine("zz", true, "permission denied") +
        agentLine(toolBlock("t1", "TodoWrite", R"({"todos":[{"content":"old list","status":"pending"}]})")) +
        agentLine(toolBlock("t2", "TodoWrite", R"({"todos":[{"content":"Add retry","status":"completed"},{"content":"Docs","status":"in_progress"}]})")) +
        agentLine(toolBlock("t3", "TodoWrite", R"({"todos":[]})")) +
        R"({"type":"summary","summary":"Earlier work"})" "\n" +
        agentLine(textBlock("I'll use a jittered exponential backoff here.\nShort: I chose it.")) +
        agentLine(textBlock("Retries are in.\n\n" + question)));

    EXPECT_EQ(doc.projectPath, "/home/me/app");
    EXPECT_EQ(doc.branch, "main");
    EXPECT_EQ(doc.title, "From the service");
    EXPECT_EQ(doc.originalRequest, "Add retries to the uploader please");
    // The repeated "hi yes" is listed once but counted twice, so there are 4 user messages. Tool
    // results also have type user but are not counted, and only the agent messages with text count
    // on its side.
    EXPECT_EQ(doc.userInstructions, (Texts{"hi yes", "Exactly 11!", "Add retries to the uploader please"}));
    EXPECT_EQ(doc.messageCounts.user, 4);
    EXPECT_EQ(doc.messageCounts.assistant, 2);
    // src/up.ts has one write and one read. src/retry.ts has a Write and an Edit, which make 2,
    // and is flagged as new. The folder given to Grep is not listed as a file.
    EXPECT_EQ(doc.files, (std::vector<FileTouch>{{"src/up.ts", 1, false, 1}, {"src/retry.ts", 2, true, 0}}));
    EXPECT_EQ(doc.commands, (std::vector<CommandRun>{{"npm test", true}, {"git status", false}}));
    // An error counts even when its call is not in the record.
    EXPECT_EQ(doc.errors, (Texts{"2 failing", "permission denied"}));
    // The later git status is not a test run, so the failed npm test remains the last result.
    EXPECT_EQ(doc.lastTestResult, "failed: `npm test`");
    // The second list replaces the first, and the empty third one does not wipe it. A task in
    // progress counts as pending.
    EXPECT_EQ(doc.completed, Texts{"Add retry"});
    EXPECT_EQ(doc.pending, Texts{"Docs"});
    EXPECT_EQ(doc.earlierSummary, "Earlier work");
    // The second line also speaks of a choice but is not taken, and the sentence loses its final
    // full stop.
    EXPECT_EQ(doc.statedDecisions, Texts{"I'll use a jittered exponential backoff here"});
    // The open question comes before the pending tasks.
    EXPECT_EQ(doc.nextSteps, (Texts{"The agent was waiting on this: " + question, "Docs"}));
    EXPECT_TRUE(doc.unavailable.empty());
}

TEST_F(ContextBridgeTest, ErrorsFallBackToTheAgentsWords) {
    std::string transcript = userLine("Fix the build for me");
    // Ten errors are recorded and eight are kept, so numbers 3 to 10 remain.
    for (int i = 1; i <= 10; ++i) transcript += resultLine("x" + std::to_string(i), true, "error number " + std::to_string(i));
    EXPECT_EQ(buildFrom(transcript).errors.front(), "error number 3");  // the last eight

    // No tool result failed, so the agent's own words are searched. "The build failed" is the
    // fourth text from the end and out of reach here, but it is found in the next transcript,
    // where it is the only one. The line "short error" is not taken.
    ContextDocument doc = buildFrom(userLine("Fix the build for me") + agentLine(textBlock("The build failed. Looking into it.")) +
                                    agentLine(textBlock("ok")) + agentLine(textBlock("done")) +
                                    agentLine(textBlock("Fixed: a header couldn't be found.\nshort error")));
    EXPECT_EQ(doc.errors, Texts{"Fixed: a header couldn't be found."});  // only the last three texts
    doc = buildFrom(userLine("Fix the build for me") + agentLine(textBlock("The build failed. Looking into it.")));
    EXPECT_EQ(doc.errors, Texts{"The build failed. Looking into it."});
}

TEST_F(ContextBridgeTest, ActivityFillsWhatTheTranscriptLeftEmpty) {
    auto record = [](Date time, TimelineKind kind, std::string text, std::optional<std::string> detail) {
        ActivityRecord r;
        r.time = time;
        r.kind = kind;
        r.text = std::move(text);
        r.detail = std::move(detail);
        return r;
    };
    // The records are out of time order on purpose: ls -la at 1 must come before cargo test at 3.
    // A shell record without detail gives its text as the command. Two edits of src/a.rs make one
    // entry with a count of 1, and neither "notes" nor the read file is listed.
    source.observed = {record(3, TimelineKind::shell, "Ran tests", "cargo test"), record(1, TimelineKind::shell, "ls -la", std::nullopt),
                       record(2, TimelineKind::edit, "Edited", "src/a.rs"), record(4, TimelineKind::edit, "Edited", "src/a.rs"),
                       record(5, TimelineKind::edit, "Edited", "notes"), record(6, TimelineKind::read, "Read", "src/b.rs")};
    source.lastMessage = "All done. Ship it?";
    source.hadError = true;
    ContextDocument doc = buildFrom(userLine("Please run the whole test suite"));

    EXPECT_EQ(doc.commands, (std::vector<CommandRun>{{"ls -la", false}, {"cargo test", false}}));
    EXPECT_EQ(doc.files, (std::vector<FileTouch>{{"src/a.rs", 1, false, 0}}));
    EXPECT_EQ(doc.lastAssistantMessage, "All done. Ship it?");
    // This general sentence stands in because neither a failed result nor the agent's words gave
    // an error.
    EXPECT_EQ(doc.errors, Texts{"The session ended with an error (details weren't recorded)."});
    EXPECT_EQ(doc.nextSteps, Texts{"The agent was waiting on this: All done. Ship it?"});
    // The false beside each observed command does not mean that it succeeded, which is why this
    // notice is needed.
    EXPECT_EQ(doc.unavailable.front(), "The commands listed were observed live by Quillaro; whether each succeeded isn't known.");

    // Commands from the transcript win over observed ones, and its errors over the error status.
    doc = buildFrom(agentLine(toolBlock("b", "Bash", R"({"command":"make"})")) + resultLine("b", true, "make: *** failed"));
    // The source still carries the observed records and the error flag from above, so this build
    // shows which side wins.
    EXPECT_EQ(doc.commands, (std::vector<CommandRun>{{"make", true}}));
    EXPECT_EQ(doc.errors, Texts{"make: *** failed"});
}

TEST(ContextBridgeTestCommands, RecognisesTestRunners) {
    // A runner counts at the start of a command, also after "&&" or a line feed, and in any case
    // of letters. As an argument of echo or inside a here-document it does not, because nothing is
    // run there.
    const std::pair<const char*, bool> cases[] = {
        {"npm test", true}, {"cd web && npm run test -- --watch", true}, {"PYTEST tests/", true}, {"\ngo test ./...", true},
        {"echo npm test", false}, {"python -m pytest", false}, {"cat <<EOF > t.sh\ncargo test\nEOF", false},
        {"cargo build", false}, {"", false},
    };
    for (const auto& [command, isTest] : cases) EXPECT_EQ(ContextBridge::isTestCommand(command), isTest) << command;
}

}  // namespace
}  // namespace quillaro
