/*
 * Checks how a tool call becomes the question it puts to the user, and how that question is stored
 * as record text and read back. The tool's name decides first: a wrapper is opened to find the
 * call inside, and a name that is no question tool gives no question whatever its input says. The
 * input then supplies the text and options, with fixed wording when a permission tool gives no
 * reason. Most shapes are rows of one table, so a new shape usually needs only a new row.
 */
#include <gtest/gtest.h>

#include "core/hook/question_describer.h"
#include "support/json_literal.h"

namespace quillaro {
namespace {

TEST(AgentQuestionTest, RecordTextReadsBack) {
    AgentQuestion question{"Proceed?", {"Yes", "No"}};
    EXPECT_EQ(question.recordText(), "Proceed?\n\u2022 Yes\n\u2022 No");
    EXPECT_EQ(AgentQuestion::fromRecord(question.recordText()), question);
    EXPECT_EQ(AgentQuestion::fromRecord("Just asking"), (AgentQuestion{"Just asking", {}}));
    EXPECT_EQ(AgentQuestion::fromRecord("\u2022 Only"), (AgentQuestion{"", {"Only"}}));
    // Text lines keep their inner line feeds; options may sit between them.
    EXPECT_EQ(AgentQuestion::fromRecord("\n Line one\n\u2022 A\n\nLine two \n\u2022  B"),
              (AgentQuestion{"Line one\n\nLine two", {"A", " B"}}));
}

// Names match in any letter case. Permission tools count as question tools as well, but not the
// other way round.
TEST(QuestionDescriberTest, RecognisesQuestionAndPermissionTools) {
    EXPECT_TRUE(QuestionDescriber::isQuestionTool("AskUserQuestion"));
    EXPECT_TRUE(QuestionDescriber::isQuestionTool("Request_Permissions"));
    EXPECT_FALSE(QuestionDescriber::isQuestionTool("Read"));
    EXPECT_FALSE(QuestionDescriber::isQuestionTool(std::nullopt));
    EXPECT_TRUE(QuestionDescriber::isPermissionTool("ASK_PERMISSION"));
    EXPECT_FALSE(QuestionDescriber::isPermissionTool("askquestion"));
}

// One row per shape of question: the tool, its input and the question it asks.
TEST(QuestionDescriberTest, ReadsEachShapeOfQuestion) {
    // An absent question means the call asks nothing. An empty input string stands for a call
    // without input and is passed as a null pointer.
    struct Row {
        std::optional<std::string> tool;
        const char* input;
        std::optional<AgentQuestion> question;
    };
    // Text fields that are blank after trimming are passed over: " " and "" lead on to the prompt
    // "Name?". Among options, the number 3 is dropped but an empty text is kept. An option's label
    // goes before its text, and a label of the wrong kind drops the option, so {"label": 1,
    // "text": "X"} adds nothing. Of several questions only the first is used. A wrapper without an
    // arguments key offers its whole map as the input. An empty permission target is still used,
    // which leaves "Wants permission for " with nothing after it.
    const Row rows[] = {
        {"AskUserQuestion", R"({"question": "  Which one?\n", "options": ["A", "", 3, {"label": "B"}]})",
         AgentQuestion{"Which one?", {"A", "", "B"}}},
        {"ask_question", R"({"questions": [{"header": "Mode", "options": [{"label": "Fast"}, {"value": 2}]},
                                           {"question": "ignored"}]})",
         AgentQuestion{"Mode", {"Fast"}}},
        // A "questions" list that is not all objects is not used.
        {"askquestion", R"({"questions": [{"question": "inner"}, 1], "title": "outer"})", AgentQuestion{"outer", {}}},
        {"request_user_input", R"({"question": " ", "title": "", "prompt": "Name?", "choices": [{"title": "x"}],
                                    "options": "not a list"})",
         AgentQuestion{"Name?", {"x"}}},
        {"request_user_input_async", R"({"text": "T", "options": [{"text": 1, "label": "L"}, {"label": 1, "text": "X"}]})",
         AgentQuestion{"T", {"L"}}},
        {"AskUserQuestion", R"("{\"question\": \"From text?\"}")", AgentQuestion{"From text?", {}}},
        {"AskUserQuestion", R"({"question": "  ", "header": "\n"})", std::nullopt},
        {"AskUserQuestion", "", std::nullopt},
        {"Read", R"({"question": "Not a question tool"})", std::nullopt},
        {std::nullopt, R"({"question": "No tool"})", std::nullopt},
        // Wrappers name the question tool inside, in any letter case.
        {"call_tool", R"({"toolName": "askUSERquestion", "arguments": {"question": "Wrapped?", "options": ["Y", "N"]}})",
         AgentQuestion{"Wrapped?", {"Y", "N"}}},
        {"call_tool", R"({"toolName": "Read", "arguments": {"question": "Wrapped?"}})", std::nullopt},
        {"call_tool", R"({"tool_name": 4, "name": "ask_question", "question": "Whole map?"})",
         AgentQuestion{"Whole map?", {}}},
        {"call_tool", R"({"name": "ask_question", "args": "{\"question\": \"Args as text\"}"})",
         AgentQuestion{"Args as text", {}}},
        // Permission tools always ask something.
        {"request_permissions", R"({"reason": "", "justification": "Needs the network"})",
         AgentQuestion{"Needs the network", {}}},
        {"ask_permission", R"({"Target": 1, "action": "write to /etc"})", AgentQuestion{"Wants permission for write to /etc", {}}},
        {"ask_permission", R"({"target": ""})", AgentQuestion{"Wants permission for ", {}}},
        {"request_permissions", "", AgentQuestion{"Wants more permission", {}}},
        {"request_permissions", "[1]", AgentQuestion{"Wants more permission", {}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool.value_or("<none>") + " " + row.input);
        std::optional<AgentQuestion> question;
        // Tests for the empty string, which is not valid JSON and so must not reach the parser.
        if (*row.input) {
            JSONValue input = jsonLiteral(row.input);
            // The input is destroyed at the end of this block, before the comparison, so the
            // returned question must hold its own text.
            question = QuestionDescriber::question(row.tool, &input);
        } else {
            question = QuestionDescriber::question(row.tool, nullptr);
        }
        EXPECT_EQ(question, row.question);
    }
}

TEST(QuestionDescriberTest, UnwrapTakesTheFirstArgumentsKeyOfAnyKind) {
    // "input" is present, though null, and that is enough: unwrapping does not move on to
    // "parameters" in search of a better value.
    JSONValue input = jsonLiteral(R"({"name": "AskQuestion", "input": null, "parameters": {"question": "p"}})");
    auto call = QuestionDescriber::unwrap("wrapper", &input);
    EXPECT_EQ(call.name, "AskQuestion");
    ASSERT_TRUE(call.input);
    EXPECT_TRUE(call.input->isNull());
    // Not a wrapper: both come back unchanged, the input itself.
    JSONValue plain = jsonLiteral(R"({"name": "Read", "args": {"question": "q"}})");
    // The outer name decides. "Read" is no wrapper, so the inner name and args are left alone,
    // although the map looks just like a wrapped call.
    call = QuestionDescriber::unwrap("Read", &plain);
    EXPECT_EQ(call.name, "Read");
    // The same address, not a copy, so the input must live as long as the unwrapped call is used.
    EXPECT_EQ(call.input, &plain);
    call = QuestionDescriber::unwrap(std::nullopt, nullptr);
    EXPECT_FALSE(call.name);
    EXPECT_FALSE(call.input);
}

}  // namespace
}  // namespace quillaro
