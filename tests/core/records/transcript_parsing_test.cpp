#include <gtest/gtest.h>

#include "core/records/transcript_parsing.h"

namespace quillaro {
namespace {

// The result is used without asking whether parsing worked, so the text must be valid JSON.
JSONValue json(std::string_view text) { return *JSONValue::parse(text); }

TEST(CleanUserTextTest, KeepsOnlyWhatTheUserTyped) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    // Inside a wrapper tag only the inner text counts, and "see" and "tail" around it are dropped.
    // A closing tag before the opening one is no pair, so that text stays whole. Texts that the
    // agent's program put in give nothing, but "# AGENTS.md" in the middle of a sentence does no
    // harm.
    const Case cases[] = {
        {"  fix the build \n", "fix the build"},
        {"<user_query>\n  fix it\n</user_query>", "fix it"},
        {"see <user_message> inner </user_message> tail", "inner"},
        {"<user_query><user_message>both</user_message></user_query>", "both"},
        {"</user_query>closing first<user_query>", "</user_query>closing first<user_query>"},
        {" \n\t ", std::nullopt},
        {"<user_query> </user_query>", std::nullopt},
        {"<command-name>/clear</command-name>", std::nullopt},
        {"Caveat: The messages below were generated", std::nullopt},
        {"[Request interrupted by user]", std::nullopt},
        {"Please read # AGENTS.md first", "Please read # AGENTS.md first"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanUserText(c.text), c.expected) << c.text;
}

TEST(ToolClassifierTest, KindsByNameInAnyCase) {
    using K = ToolUse::Kind;
    const std::pair<const char*, K> cases[] = {
        {"Bash", K::shell},   {"BashOutput", K::shell},        {"exec_command", K::shell}, {"MultiEdit", K::edit},
        {"apply_patch", K::edit}, {"Write", K::write},         {"create_file", K::write},  {"Read", K::read},
        {"view_file", K::read},   {"Glob", K::search},         {"codebase_search", K::search},
        {"TodoWrite", K::other},  {"WebFetch", K::other},      {"", K::other},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(ToolClassifier::kind(name), kind) << name;
}

TEST(ToolUseTest, PathsAndCommands) {
    auto read = toolUse("r1", "Read", json(R"({"file_path":"/a/b.txt"})"), 5.0);
    EXPECT_EQ(read, (ToolUse{"r1", "Read", ToolUse::Kind::read, std::nullopt, {"/a/b.txt"}, 5.0}));

    // The first path key present decides, even when it is not a string.
    EXPECT_TRUE(toolUse(std::nullopt, "Read", json(R"({"file_path":3,"path":"/x"})"), std::nullopt).paths.empty());
    EXPECT_EQ(toolUse(std::nullopt, "Edit", json(R"({"notebook_path":"/n.ipynb"})"), std::nullopt).paths,
              std::vector<std::string>{"/n.ipynb"});

    auto shell = toolUse(std::nullopt, "Bash", json(R"({"command":"npm test"})"), std::nullopt);
    EXPECT_EQ(shell.kind, ToolUse::Kind::shell);
    EXPECT_EQ(shell.command, "npm test");

    auto patch = toolUse("p", "apply_patch",
                         json(R"({"input":"*** Update File: b.rs\n*** Add File: a.rs\n","path":"ignored"})"), std::nullopt);
    // The paths come from the patch text in its own order, unsorted, and the "path" member isn't
    // used.
    EXPECT_EQ(patch.paths, (std::vector<std::string>{"b.rs", "a.rs"}));
    EXPECT_EQ(patch.kind, ToolUse::Kind::edit);
    EXPECT_FALSE(patch.command);
}

TEST(TodoItemsTest, ReadsTextAndStatus) {
    using S = TodoItem::Status;
    // The text is looked for in content, step and text. A content that isn't a string still hides
    // the text member, so the fifth item is dropped, as is the fourth, which has no text. A
    // missing or mistyped status means pending.
    const JSONValue list = json(R"([
        {"content":"a","status":"in_progress"},
        {"step":"b","status":"COMPLETED"},
        {"text":"c"},
        {"status":"completed"},
        {"content":7,"text":"shadowed"},
        {"content":"d","status":3}])");
    EXPECT_EQ(todoItems(&list), (std::vector<TodoItem>{{"a", S::inProgress}, {"b", S::completed}, {"c", S::pending}, {"d", S::pending}}));
    // One element that isn't an object empties the whole list.
    for (const char* other : {R"({"content":"a"})", R"([{"content":"a"}, 1])", "null"})
    {
        const JSONValue value = json(other);
        EXPECT_TRUE(todoItems(&value).empty()) << other;
    }
    EXPECT_TRUE(todoItems(nullptr).empty());
}

}  // namespace
}  // namespace quillaro
