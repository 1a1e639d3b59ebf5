/*
 * Checks how Antigravity step files, with one JSON object per line, are read into steps.
 * AntigravityTranscript::steps reads a path and returns the steps past a given index, the mark.
 * AntigravityStepReader does the same but remembers how far it has read, so the order of calls on
 * one reader matters. Each test writes its own file in a temporary directory.
 */
#include "core/records/antigravity_steps.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;

// Keeps the order of the steps, so comparing the result also checks that they are not sorted.
std::vector<int64_t> indexes(const std::vector<AntigravityStep>& steps) {
    std::vector<int64_t> out;
    for (const auto& step : steps) out.push_back(step.index);
    return out;
}

TEST(AntigravityStepsTest, KeepsUserAndPlannerStepsAfterTheMark) {
    TempDir dir;
    // Of these lines, the ones dropped have a negative index, an index given as text, another
    // type, a type that is not text, or no JSON object at all. None of them stops the lines after
    // it from being read.
    writeTextFile(dir / "t.jsonl",
                  "{\"step_index\":-1,\"type\":\"USER_INPUT\",\"content\":\"x\"}\n"
                  "{\"step_index\":0,\"type\":\"USER_INPUT\",\"content\":\"a\"}\n"
                  "{\"step_index\":7,\"type\":\"PLANNER_RESPONSE\",\"content\":\"b\"}\n"
                  "{\"step_index\":\"12\",\"type\":\"USER_INPUT\",\"content\":\"c\"}\n"
                  "{\"step_index\":9,\"type\":\"CHECKPOINT\"}\n"
                  "{\"step_index\":8,\"type\":7}\n"
                  "not json\n\n[1]\n"
                  "{\"step_index\":8,\"type\":\"PLANNER_RESPONSE\",\"content\":\"d\"}\n"
                  "{\"step_index\":5,\"type\":\"PLANNER_RESPONSE\"}\n");
    const std::string path = (dir / "t.jsonl").string();
    // Steps come in file order, so 5 stays last. The mark itself is excluded: with 7, steps 0, 7
    // and 5 go and only 8 is left, even though 5 was written after it.
    EXPECT_EQ(indexes(AntigravityTranscript::steps(path, std::nullopt)), (std::vector<int64_t>{0, 7, 8, 5}));
    EXPECT_EQ(indexes(AntigravityTranscript::steps(path, 7)), (std::vector<int64_t>{8}));
    EXPECT_TRUE(AntigravityTranscript::steps((dir / "missing").string(), std::nullopt).empty());
}

TEST(AntigravityStepsTest, UserTextComesFromTheRequestTags) {
    TempDir dir;
    // The text between the request tags is taken and trimmed, and the metadata after it is left
    // out. Without an opening tag followed by a closing one, the whole trimmed content is used.
    // Content that is not a string leaves the text unset but keeps the step.
    struct Case {
        const char* content;  // JSON text of "content"
        std::optional<std::string> text;
    } cases[] = {
        {R"("<USER_REQUEST>\n  fix the build\n</USER_REQUEST>\n<ADDITIONAL_METADATA>x</ADDITIONAL_METADATA>")",
         "fix the build"},
        {R"("  <USER_REQUEST> no closing tag ")", "<USER_REQUEST> no closing tag"},
        {R"("</USER_REQUEST> before <USER_REQUEST>")", "</USER_REQUEST> before <USER_REQUEST>"},
        {"42", std::nullopt},
    };
    for (const auto& c : cases) {
        writeTextFile(dir / "t.jsonl", std::string(R"({"step_index":1,"type":"USER_INPUT","created_at":"2025-01-31T09:15:00Z","content":)") +
                                           c.content + "}\n");
        auto steps = AntigravityTranscript::steps((dir / "t.jsonl").string(), std::nullopt);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_TRUE(steps[0].isUser);
        EXPECT_EQ(steps[0].text, c.text) << c.content;
        // Seconds since 1970: midnight of that day is 1738281600, and 9 hours 15 minutes add
        // 33300.
        EXPECT_EQ(steps[0].time, 1738314900.0);
        EXPECT_FALSE(steps[0].hasToolCalls);
    }
}

TEST(AntigravityStepsTest, ToolFieldsComeFromTheFirstCall) {
    TempDir dir;
    writeTextFile(dir / "t.jsonl",
                  R"({"step_index":1,"type":"PLANNER_RESPONSE","created_at":"2025-01-31T09:15:00.123Z","content":" Let me ask. ",)"
                  R"("tool_calls":[{"name":"ask_question","args":{"question":"Which one?","options":["A","B"]}},)"
                  R"({"name":"run_command","args":{"CommandLine":"ls"}}]})" "\n"
                  R"({"step_index":2,"type":"PLANNER_RESPONSE","tool_calls":[]})" "\n"
                  R"({"step_index":3,"type":"PLANNER_RESPONSE","tool_calls":[{"name":"x"},3]})" "\n");
    auto steps = AntigravityTranscript::steps((dir / "t.jsonl").string(), std::nullopt);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].text, "Let me ask.");
    EXPECT_FALSE(steps[0].time);  // fractional seconds are not Antigravity's form
    EXPECT_TRUE(steps[0].hasToolCalls);
    // The second call, run_command, has no effect on the tool fields.
    EXPECT_EQ(steps[0].toolName, "ask_question");
    EXPECT_TRUE(steps[0].toolTitle);
    ASSERT_TRUE(steps[0].question);
    EXPECT_EQ(steps[0].question->recordText(), "Which one?\n• A\n• B");
    // An empty list of calls and a list with an element that is not an object both count as no
    // calls, so even the valid first call of step 3 is ignored. Neither step has content, so the
    // text is unset too.
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(steps[i].hasToolCalls);
        EXPECT_FALSE(steps[i].toolTitle);
        EXPECT_FALSE(steps[i].question);
        EXPECT_FALSE(steps[i].toolName);
        EXPECT_FALSE(steps[i].text);
    }
}

TEST(AntigravityStepsTest, BadBytesDoNotStopTheRead) {
    TempDir dir;
    writeTextFile(dir / "t.jsonl", "{\"step_index\":1,\"type\":\"USER_INPUT\",\"content\":\"caf\xe9\"}\n"
                                   "\xff\xff\n"
                                   "{\"step_index\":2,\"type\":\"PLANNER_RESPONSE\",\"content\":\"ok\"}\n");
    auto steps = AntigravityTranscript::steps((dir / "t.jsonl").string(), std::nullopt);
    ASSERT_EQ(steps.size(), 2u);
    // The lone byte E9 is not valid UTF-8 and becomes U+FFFD, whose bytes are EF BF BD, while the
    // rest of the line is kept. The line of two FF bytes gives no step.
    EXPECT_EQ(steps[0].text, "caf\xef\xbf\xbd");
    EXPECT_EQ(steps[1].text, "ok");
}

// A hook call reads only what the step file gained since the call before;
// steps not yet passed by the mark come again.
TEST(AntigravityStepsTest, AReaderGoesOnFromWhereItStopped) {
    TempDir dir;
    const auto file = dir / "t.jsonl";
    const std::string path = file.string();
    // Lines of the same type with one-digit indexes have the same length, which the overwrite
    // below relies on.
    auto step = [](int index, const char* type) {
        return "{\"step_index\":" + std::to_string(index) + ",\"type\":\"" + type + "\",\"content\":\"x\"}\n";
    };
    writeTextFile(file, step(1, "USER_INPUT"));
    AntigravityStepReader reader;
    EXPECT_EQ(indexes(reader.steps(path, std::nullopt)), (std::vector<int64_t>{1}));

    // The first line written over in place is not read again.
    {
        // Opening for both input and output keeps the content and writes from the start. Step 9
        // covers step 1 exactly, so the file keeps its length. If the line were read again, 9
        // would pass the mark of 1 and show up in the next result.
        std::fstream rewrite(file, std::ios::in | std::ios::out | std::ios::binary);
        rewrite << step(9, "USER_INPUT");
    }
    std::ofstream(file, std::ios::app | std::ios::binary) << step(2, "PLANNER_RESPONSE") << step(3, "PLANNER_RESPONSE");
    EXPECT_EQ(indexes(reader.steps(path, 1)), (std::vector<int64_t>{2, 3}));
    // The file has not grown since the last call, so step 3 has to come from what the reader kept.
    EXPECT_EQ(indexes(reader.steps(path, 2)), (std::vector<int64_t>{3}));

    // A file that became shorter is read from its start.
    writeTextFile(file, step(4, "USER_INPUT"));
    // One line is shorter than the three read before, which makes the reader start over; otherwise
    // step 4 would lie before its position and be missed.
    EXPECT_EQ(indexes(reader.steps(path, 3)), (std::vector<int64_t>{4}));
    EXPECT_TRUE(reader.steps((dir / "missing").string(), std::nullopt).empty());
}

// A long chat seen for the first time keeps its first prompts: the file is
// read from its start, in pieces, however far its end is.
TEST(AntigravityStepsTest, AFirstLookAtALongChatKeepsItsFirstPrompts) {
    TempDir dir;
    const auto file = dir / "long.jsonl";
    const std::string filler(2000, 'x');
    std::string text = R"({"step_index":1,"type":"USER_INPUT","content":"<USER_REQUEST>first</USER_REQUEST>"})" "\n";
    int index = 2;
    // The text grows past three times kTailBytes, so reading only that much from the end would
    // lose the first prompt. The loop leaves index one past the last filler step, and the closing
    // prompt takes that number.
    for (; text.size() < 3 * AntigravityTranscript::kTailBytes; ++index)
        text += R"({"step_index":)" + std::to_string(index) + R"(,"type":"PLANNER_RESPONSE","content":")" + filler +
                "\"}\n";
    text += R"({"step_index":)" + std::to_string(index) + R"(,"type":"USER_INPUT","content":"<USER_REQUEST>last</USER_REQUEST>"})" "\n";
    writeTextFile(file, text);

    AntigravityStepReader reader;
    const auto steps = reader.steps(file.string(), std::nullopt);
    std::vector<std::string> prompts;
    for (const auto& step : steps)
        if (step.isUser) prompts.push_back(*step.text);
    EXPECT_EQ(prompts, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(steps.back().index, index);
}

}  // namespace
}  // namespace quillaro
