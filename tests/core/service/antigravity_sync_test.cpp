/*
 * Runs the sync on a transcript of JSON lines, read through a step reader, and checks what reaches
 * the session store as well as the answer returned. The tests append lines, call sync() with an
 * event that points to the file, and read the chat back. The chat stores the last step taken in,
 * so successive calls within a test build on each other and their order matters.
 */
#include "core/service/antigravity_sync.h"

#include <fstream>

#include "tests/core/service/watch_fixture.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// The text goes into the JSON unescaped, so it must not contain quotes or line breaks. The sync is
// expected to remove the tags around it.
std::string user(int index, const std::string& text) {
    return R"({"step_index":)" + std::to_string(index) + R"(,"type":"USER_INPUT","created_at":"2025-01-31T09:15:00Z","content":"<USER_REQUEST>)" +
           text + R"(</USER_REQUEST>"})" "\n";
}
// Carries no time of its own, so the prompt's time remains the chat's last activity.
std::string answer(int index, const std::string& text) {
    return R"({"step_index":)" + std::to_string(index) + R"(,"type":"PLANNER_RESPONSE","content":")" + text + "\"}\n";
}
// Has the same type as an answer and also carries text; the tool call is what sets it apart.
std::string toolCall(int index) {
    return R"({"step_index":)" + std::to_string(index) +
           R"(,"type":"PLANNER_RESPONSE","content":"Looking","tool_calls":[{"name":"view_file","args":{}}]})" "\n";
}

class AntigravitySyncTest : public testing::WatchTest {
protected:
    // atEndOfTurn sets both the event kind and the flag, so the two cannot disagree.
    std::optional<std::string> sync(bool atEndOfTurn, std::optional<std::string> transcript = std::nullopt) {
        AgentEvent event = serviceEvent(key, atEndOfTurn ? EventKind::turnFinished : EventKind::toolStarted, clock.now());
        event.transcriptPath = transcript ? transcript : std::optional<std::string>(path.string());
        event.projectPath = "/work/app";
        return AntigravitySync::sync(source, store, clock, event, atEndOfTurn, owner);
    }
    void append(const std::string& text) { std::ofstream(path, std::ios::app | std::ios::binary) << text; }
    // Prompts are the timeline items with the text "You"; their detail holds what was typed.
    std::vector<std::string> prompts() {
        std::vector<std::string> found;
        for (const auto& item : stored(key.agent, key.id).timeline)
            if (item.text() == "You" && item.detail()) found.emplace_back(*item.detail());
        return found;
    }

    SessionKey key{AgentKind::antigravity, "conv"};
    CallGate owner;
    fs::path path = home / "steps.jsonl";
    AntigravityStepReader reader;
    AntigravitySync::StepSource source = [this](const std::string& file, std::optional<int64_t> after) {
        return reader.steps(file, after);
    };
};

TEST_F(AntigravitySyncTest, TakesInPromptsAndReturnsTheLastAnswer) {
    append(user(1, "fix the build") + toolCall(2) + answer(3, "Fixed it."));
    // During the turn the trailing answer may still grow: it is left for later.
    EXPECT_EQ(sync(false), std::nullopt);
    EXPECT_EQ(prompts(), std::vector<std::string>{"fix the build"});
    // Step 3 is held back, so the stored step stops at 2 and the next sync can still pick up the
    // answer.
    Session chat = stored(key.agent, key.id);
    EXPECT_EQ(chat.transcriptStep, 2);
    EXPECT_EQ(chat.title, "fix the build");
    EXPECT_EQ(chat.projectPath, "/work/app");
    EXPECT_EQ(chat.lastActivityAt, 1738314900.0);  // the step's own time

    EXPECT_EQ(sync(true), "Fixed it.");
    EXPECT_EQ(stored(key.agent, key.id).transcriptStep, 3);
    EXPECT_EQ(prompts().size(), 1u);  // nothing taken in twice

    // An empty prompt neither adds nor clears the answer; a real one clears it.
    append(answer(4, "More.") + user(5, ""));
    EXPECT_EQ(sync(true), "More.");
    // The prompt at step 7 follows the answer at step 6, so that answer belongs to an earlier turn
    // and must not be returned.
    append(answer(6, "Old.") + user(7, "next please"));
    EXPECT_EQ(sync(true), std::nullopt);
    EXPECT_EQ(prompts(), (std::vector<std::string>{"fix the build", "next please"}));
    EXPECT_EQ(stored(key.agent, key.id).title, "fix the build");  // a title stays
}

// Leading blank lines are skipped, and the ellipsis comes on top of the sixty characters: 61
// letters become 60 and "…".
TEST_F(AntigravitySyncTest, TitleIsTheFirstLineCutAtSixtyCharacters) {
    const std::string sixty(60, 'a');
    struct Case {
        std::string prompt;
        std::string title;
    } cases[] = {
        {sixty, sixty},
        {sixty + "b", sixty + "…"},
        {"\n\nsecond line first\nthird", "second line first"},
        {"é" + std::string(59, 'x'), "é" + std::string(59, 'x')},  // 61 bytes, 60 characters
    };
    for (const auto& c : cases) EXPECT_EQ(AntigravitySync::titleFromPrompt(c.prompt), c.title) << c.prompt;
}

// Covers an event without a path and a path to a file that does not exist; neither may create a
// chat.
TEST_F(AntigravitySyncTest, WithoutATranscriptNothingChanges) {
    AgentEvent event = serviceEvent(key, EventKind::turnFinished, clock.now());
    EXPECT_EQ(AntigravitySync::sync(source, store, clock, event, true, owner), std::nullopt);
    EXPECT_FALSE(store.session(key));
    EXPECT_EQ(sync(true, (home / "missing.jsonl").string()), std::nullopt);
    EXPECT_FALSE(store.session(key));
}

}  // namespace
}  // namespace quillaro
