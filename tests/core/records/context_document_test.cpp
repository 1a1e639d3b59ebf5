/*
 * Renders a ContextDocument at its two levels of detail, quick and full, and compares the text
 * with golden files or looks for pieces of it. The time passed to render and the default locale
 * are both fixed, so the text can't change with the day or the machine. The richly filled document
 * comes from one builder, which the equality test also takes as its start. A change to the wording
 * or limits of render therefore shows up here and may need new golden files.
 */
#include <unicode/uloc.h>

#include <gtest/gtest.h>

#include "core/records/context_document.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

constexpr Date kNow = 1'738'314'900.0;

class ContextDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ICU calls return at once when the status they are given already holds an error, so it
        // has to start as U_ZERO_ERROR. The default locale belongs to the whole process and stays
        // set after the test.
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault("en_US", &status);
    }

    static std::string golden(const char* name) {
        return testing::readTextFile(std::filesystem::path(QV_FIXTURES_DIR) / "records" / name);
    }
};

ContextDocument richDocument() {
    ContextDocument doc;
    doc.agent = AgentKind::codex;
    doc.sessionId = "sess-1";
    doc.projectPath = "/home/me/uploader";
    doc.branch = "retry";
    doc.title = "Uploader retries";
    // Two hours and two minutes before kNow, 7320 seconds in all.
    doc.startedAt = kNow - 2 * 3600 - 120;
    doc.originalRequest = "Add retries to the uploader.\n\nKeep the API the same.";
    // The first item repeats originalRequest, the third has a line break and the fourth is a
    // single run of 221 characters.
    doc.userInstructions = {"Add retries to the uploader.\n\nKeep the API the same.", "Use exponential backoff",
                            "Log each retry\nat info level", std::string(221, 'x'), "Cap it at five tries"};
    for (int i = 1; i <= 9; ++i) doc.completed.push_back("Done step " + std::to_string(i));
    doc.pending = {"Write the docs", "Release"};
    doc.statedDecisions = {"I'll use a jittered backoff rather than a fixed delay"};
    doc.files.push_back({"src/retry.ts", 2, true, 0});
    // With src/retry.ts this makes ten changed files, two more than the eight that quick can list
    // without a line on the rest. README.md has no edits and counts as looked at.
    for (int i = 1; i <= 9; ++i) doc.files.push_back({"src/file" + std::to_string(i) + ".ts", 1, false, 1});
    doc.files.push_back({"README.md", 0, false, 3});
    // The flag marks a failed command.
    doc.commands = {{"npm test", true}, {"git status", false}, {"npm test -- retry", true}, {"npm run lint", false}};
    doc.errors = {"TypeError: retry is not a function", "2 tests failed", "lint: 1 warning", "timeout in CI"};
    doc.lastTestResult = "failed: `npm test -- retry`";
    doc.earlierSummary = "Set up the project.";
    doc.lastAssistantMessage = "Retries are in.\n\n" + std::string(683, 'y') + "?";
    doc.nextSteps = {"The agent was waiting on this: should I release?", "Write the docs"};
    doc.unavailable = {"No test run was recorded, so whether the code passes is unknown."};
    doc.messageCounts = {5, 12};
    return doc;
}

TEST_F(ContextDocumentTest, RichChatMatchesGoldenText) {
    const ContextDocument doc = richDocument();
    EXPECT_EQ(doc.render(ContextDetail::quick, kNow), golden("handoff_rich_quick.md"));
    EXPECT_EQ(doc.render(ContextDetail::full, kNow), golden("handoff_rich_full.md"));
}

TEST_F(ContextDocumentTest, EmptyDocumentIsTheSameAtBothLevels) {
    ContextDocument doc;
    doc.sessionId = "id";
    EXPECT_EQ(doc.render(ContextDetail::quick, kNow), golden("handoff_empty.md"));
    EXPECT_EQ(doc.render(ContextDetail::full, kNow), golden("handoff_empty.md"));
}

// Quick keeps the last 3 instructions, 18 to 20, and full the last 12, 9 to 20. Full lists 20 of
// the 21 files that were looked at.
TEST_F(ContextDocumentTest, ListLimitsAtTheirEdges) {
    ContextDocument doc;
    for (int i = 1; i <= 20; ++i) doc.userInstructions.push_back("instruction " + std::to_string(i));
    for (int i = 1; i <= 8; ++i) doc.files.push_back({"changed" + std::to_string(i), 1, false, 0});
    for (int i = 1; i <= 21; ++i) doc.files.push_back({"looked" + std::to_string(i), 0, false, 1});
    doc.commands = {{"make", false}};
    const std::string quick = doc.render(ContextDetail::quick, kNow);
    const std::string full = doc.render(ContextDetail::full, kNow);

    EXPECT_EQ(quick.find("- instruction 17\n"), std::string::npos);
    EXPECT_NE(quick.find("(most recent)\n- instruction 18\n- instruction 19\n- instruction 20\n\n"), std::string::npos);
    EXPECT_EQ(full.find("- instruction 8\n"), std::string::npos);
    EXPECT_NE(full.find("(in order)\n- instruction 9\n"), std::string::npos);
    // Exactly eight changed files need no line on the rest.
    EXPECT_EQ(quick.find("more"), std::string::npos);
    EXPECT_NE(full.find("- looked20\n\n"), std::string::npos);
    EXPECT_EQ(full.find("looked21"), std::string::npos);
    // This piece of text would also match looked10 to looked19.
    EXPECT_EQ(quick.find("looked1"), std::string::npos);
    // No failed command: no commands block at quick.
    EXPECT_EQ(quick.find("## Last failing command"), std::string::npos);
    EXPECT_NE(full.find("## Recent commands\n- `make`\n"), std::string::npos);
    // Without a start time no counts are shown.
    EXPECT_EQ(full.find("of your messages"), std::string::npos);
}

TEST_F(ContextDocumentTest, EqualityFollowsTheFullText) {
    ContextDocument a = richDocument();
    // The rich document has 11 files, so these take places 11 to 46.
    for (int i = 10; i <= 45; ++i) a.files.push_back({"more" + std::to_string(i), 1, false, 0});
    ContextDocument b = a;
    b.sessionId = "other";
    b.lastActivityAt = 5;
    b.files[1].reads = 40;
    // README.md at place 10 isn't a changed file, so place 41 holds the 41st changed file and
    // place 40 the 40th, the last one full shows.
    b.files[41].path = "hidden-beyond-the-limit";
    EXPECT_EQ(a, b);
    b.files[40].path = "shown";
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace quillaro
