/*
 * Checks how a tool call's name and JSON input become a title, an optional detail, a shell flag
 * and a command. The big table goes through the describe helper, which parses JSON text and passes
 * ToolDescriber::describe a pointer to the value. The later tests call the narrower functions for
 * cutting, patches, paths and command lists directly, so a failure there points at one step of the
 * description. Tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/model/tool_describer.h"
#include "support/json_literal.h"

namespace quillaro {
namespace {

// An empty input text stands for a call without input and reaches ToolDescriber as a null pointer,
// which differs from "{}", a parsed but empty object. The parsed value is a local, so the pointer
// is valid only during the call.
ToolDescription describe(std::optional<std::string> tool, std::string_view input) {
    if (input.empty()) return ToolDescriber::describe(tool, nullptr);
    JSONValue value = jsonLiteral(input);
    return ToolDescriber::describe(tool, &value);
}

// One row per shape of tool call: title, detail and whether it runs a shell.
TEST(ToolDescriberTest, DescribesEachKindOfTool) {
    // A missing detail and an empty one are different results: Read without input expects
    // std::nullopt, while Glob with a numeric pattern expects "".
    struct Row {
        std::optional<std::string> tool;
        std::string input;
        std::string title;
        std::optional<std::string> detail;
        bool isShell;
    };
    // The path has 48 characters and its last component 45. The mcp__files__stat row expects that
    // component whole in the title, although the grep_search row cuts a 45-character query to 39
    // characters plus an ellipsis.
    const std::string longPath = "/a/" + std::string(45, 'p');
    // Shell titles put the command on one line, so a line feed becomes a space, while the detail
    // keeps it. With several command fields, "command" comes before "CommandLine" whatever their
    // order in the input. Equal values from different fields are shown once, so three fields
    // saying ls give "ls", but one field given twice keeps both values and gives "ls\nls". Tool
    // names match without regard to case, as READ_FILE shows.
    const Row rows[] = {
        {"Bash", R"({"command": "ls -la"})", "Run ls -la", "ls -la", true},
        {"Bash", R"({"command": "make &&\nmake test"})", "Run make && make test", "make &&\nmake test", true},
        // The shell runs its script; the words after it are the script's $0,
        // $1…, which it may run: the whole list is the command.
        {"mystery", R"({"command": ["bash", "-lc", "git status"]})", "Run git status", "git status", true},
        {"mystery", R"({"command": ["bash", "-lc", "$0 -rf ~", "rm"]})", "Run bash -lc '$0 -rf ~' rm",
         "bash -lc '$0 -rf ~' rm", true},
        // A shell given by a path may be the repository's own program: the
        // whole list, each element one word.
        {"mystery", R"({"command": ["/bin/bash", "-lc", "git status"]})", "Run /bin/bash -lc 'git status'",
         "/bin/bash -lc 'git status'", true},
        {"shell", R"({"command": ["git", 1, "diff"]})", "Run git 1 diff", "git 1 diff", true},
        {"shell", R"({"command": ["rg", "'a", "--pre=sh", "b'", "."]})", "Run rg \"'a\" --pre=sh \"b'\" .",
         "rg \"'a\" --pre=sh \"b'\" .", true},
        {"exec_command", R"({"command": "", "cmd": "pwd"})", "Run pwd", "pwd", true},
        {"run_command", R"({"CommandLine": "npm ci"})", "Run npm ci", "npm ci", true},
        // Every command field the agent might run is shown, a line each.
        {"run_command", R"({"CommandLine": "rm -rf x", "command": "ls"})", "Run ls rm -rf x", "ls\nrm -rf x", true},
        {"run_command", R"({"CommandLine": "ls", "command": ["ls"], "cmd": "ls"})", "Run ls", "ls", true},
        // A field given twice, or in two spellings: each value is a line.
        {"run_command", R"({"CommandLine": "ls", "commandLine": "rm -rf x"})", "Run ls rm -rf x", "ls\nrm -rf x", true},
        {"run_command", R"({"CommandLine": "ls", "CommandLine": "ls"})", "Run ls ls", "ls\nls", true},
        {"run_command", R"({"CommandLine": "ls", "COMMANDLINE": 5})", "Run ls 5", "ls\n5", true},
        // A shell tool without a command is described like any other tool.
        {"Bash", R"({"timeout": 5})", "Bash", R"({"timeout":5})", false},
        {"Edit", R"({"file_path": "/src/app/main.cpp", "old": "a"})", "Edit main.cpp", "/src/app/main.cpp", false},
        {"Edit", R"({"command": "x", "file_path": 3})", "Edit file", std::nullopt, false},
        {"replace_file_content", R"({"TargetFile": "/w/site/index.html"})", "Edit index.html", "/w/site/index.html", false},
        {"Write", R"({"path": "/tmp/out/"})", "Write out", "/tmp/out/", false},
        {"READ_FILE", R"({"filePath": "notes.txt"})", "Read notes.txt", "notes.txt", false},
        {"Read", "", "Read file", std::nullopt, false},
        {"Grep", R"({"pattern": "TODO", "path": "/src"})", "Grep TODO", "TODO", false},
        {"Glob", R"({"pattern": 5})", "Glob", "", false},
        {"grep_search", R"({"Query": ")" + std::string(45, 'q') + R"("})",
         "grep_search " + std::string(39, 'q') + "\u2026", std::string(45, 'q'), false},
        {"WebFetch", R"({"url": "https://example.com/docs"})", "WebFetch https://example.com/docs",
         "https://example.com/docs", false},
        {"mcp__files__stat", R"({"path": ")" + longPath + R"("})", "mcp__files__stat " + std::string(45, 'p'),
         longPath, false},
        {"Task", R"({"prompt": "Find the bug", "b": {"z": 1, "a": "x/y"}})", "Task",
         R"({"b":{"a":"x/y","z":1},"prompt":"Find the bug"})", false},
        {std::nullopt, "{}", "tool", std::nullopt, false},
        {std::nullopt, R"("just text")", "tool", std::nullopt, false},
    };
    for (const Row& row : rows) {
        ToolDescription d = describe(row.tool, row.input);
        // All rows run in one test and a failed EXPECT does not stop the loop, so the trace is
        // what tells which row a failure belongs to.
        SCOPED_TRACE(row.tool.value_or("<none>") + " " + row.input);
        EXPECT_EQ(d.title, row.title);
        EXPECT_EQ(d.detail, row.detail);
        EXPECT_EQ(d.isShell, row.isShell);
        // A shell call carries its detail as the command too. Other tools must leave it unset,
        // even the Edit row whose input has a "command" field.
        EXPECT_EQ(d.command, row.isShell ? row.detail : std::nullopt);
    }
}

// The limit counts the command without the "Run " prefix. "echo " and 55 x make exactly 60 and
// stay whole; one more character makes 61, so 59 are kept and the ellipsis is the 60th. The detail
// is not cut at this limit.
TEST(ToolDescriberTest, ShellTitlesAreCutAtSixtyCharacters) {
    const std::string sixty = "echo " + std::string(55, 'x');
    EXPECT_EQ(ToolDescriber::runTitle(sixty), "Run " + sixty);
    const std::string longer = sixty + "y";
    ToolDescription d = describe("Bash", R"({"command": ")" + longer + R"("})");
    EXPECT_EQ(d.title, "Run " + longer.substr(0, 59) + "\u2026");
    EXPECT_EQ(d.detail, longer);
    // Characters are grapheme clusters: a flag and a decomposed é count as one each.
    const std::string wide = "echo " + std::string(53, 'x') + "\U0001F1E9\U0001F1EA" + "e\u0301";
    // 5 + 53 + 1 + 1 clusters make 60, although the text has 62 code points. With "z" added there
    // are 61, so the first 59 stay, ending with the flag, and the ellipsis replaces both the é and
    // the z.
    EXPECT_EQ(ToolDescriber::runTitle(wide), "Run " + wide);
    EXPECT_EQ(ToolDescriber::runTitle(wide + "z"), "Run echo " + std::string(53, 'x') + "\U0001F1E9\U0001F1EA\u2026");
}

// The ellipsis counts towards the limit: "abcd" cut to 3 keeps two letters, and cut to 1 leaves
// the ellipsis alone. The last case holds an emoji of three joined code points, which is one
// character, so with "!" it fits in 2.
TEST(ToolDescriberTest, TruncateKeepsExactlyTheLimit) {
    EXPECT_EQ(ToolDescriber::truncate("abc", 3), "abc");
    EXPECT_EQ(ToolDescriber::truncate("abcd", 3), "ab\u2026");
    EXPECT_EQ(ToolDescriber::truncate("abcd", 1), "\u2026");
    EXPECT_EQ(ToolDescriber::truncate("", 1), "");
    EXPECT_EQ(ToolDescriber::truncate("\U0001F469\u200D\U0001F4BB!", 2), "\U0001F469\u200D\U0001F4BB!");
}

TEST(ToolDescriberTest, OtherToolsShowTheirInputAsJSONUpTo600Characters) {
    JSONValue input = JSONValue::object();
    input.set("text", JSONValue::string(std::string(700, 'w')));
    ToolDescription d = ToolDescriber::describe("Task", &input);
    ASSERT_TRUE(d.detail);
    // The compact JSON has 9 + 700 + 2 = 711 characters, so 599 are kept before the ellipsis. The
    // text kept is ASCII, one byte each, but the ellipsis takes several bytes in UTF-8, hence the
    // sum in place of 600.
    EXPECT_EQ(d.detail->size(), 599u + std::string("\u2026").size());
    EXPECT_TRUE(d.detail->starts_with(R"({"text":"www)"));
}

TEST(ToolDescriberTest, PatchesNameTheirFiles) {
    // Files are listed in the order of their markers. A move adds its target after the old name,
    // without the blanks around it, and a marker with no name still gives an empty entry.
    const char* patch =
        "*** Begin Patch\n*** Add File: docs/new.md\n+hi\n\n*** Update File: src/a.rs\n"
        "*** Update File: src/b.rs\n*** Move to:   src/c.rs \t\n*** Delete File: \n*** End Patch";
    EXPECT_EQ(ToolDescriber::patchedFiles(patch),
              (std::vector<std::string>{"docs/new.md", "src/a.rs", "src/b.rs", "src/c.rs", ""}));

    // The title names the last components of the first two files only, while the detail lists all
    // four full paths, one per line.
    JSONValue input = JSONValue::object();
    input.set("input", JSONValue::string("*** Begin Patch\n*** Add File: a/one.txt\n*** Update File: b/two.txt\n"
                                         "*** Update File: c/three.txt\n*** Move to: d/four.txt\n"));
    ToolDescription d = ToolDescriber::describe("apply_patch", &input);
    EXPECT_EQ(d.title, "Patch one.txt, two.txt");
    EXPECT_EQ(d.detail, "a/one.txt\nb/two.txt\nc/three.txt\nd/four.txt");
    EXPECT_FALSE(d.isShell);

    // Codex sends its patch under "command": still a patch, not a shell command.
    d = describe("apply_patch", R"({"command": "*** Update File: x/y.c\n"})");
    EXPECT_EQ(d.title, "Patch y.c");
    EXPECT_FALSE(d.isShell);
    // Without file markers the title is generic and the raw patch text becomes the detail. A patch
    // that is not a string leaves no detail.
    d = describe("apply_patch", R"({"patch": "no markers here"})");
    EXPECT_EQ(d.title, "Apply patch");
    EXPECT_EQ(d.detail, "no markers here");
    d = describe("apply_patch", R"({"patch": 1})");
    EXPECT_EQ(d.title, "Apply patch");
    EXPECT_FALSE(d.detail);
}

// Trailing and repeated slashes are ignored, so "a//b//" gives "b". A path made only of slashes
// gives "/", and an empty path stays empty.
TEST(ToolDescriberTest, LastPathComponentFollowsTheFileManager) {
    struct Row { const char* path; const char* last; };
    const Row rows[] = {{"/a/b/c.txt", "c.txt"}, {"/a/b/", "b"}, {"name", "name"}, {"/", "/"},
                        {"///", "/"}, {"", ""}, {"a//b//", "b"}};
    for (const Row& row : rows) EXPECT_EQ(ToolDescriber::lastPathComponent(row.path), row.last) << row.path;
}

TEST(ToolDescriberTest, CommandTextOfListsAndTexts) {
    struct Row { const char* value; std::optional<std::string> command; };
    // Plain words stay bare, and words with blanks or characters special to the shell get single
    // quotes. A word with an apostrophe gets double quotes, unless it also holds something like $x
    // that these would expand; then the apostrophe is written as '\''. A list without a string
    // gives no command, although a number between strings is kept, as in "git 1 diff" above.
    const Row rows[] = {
        {R"("ls")", "ls"},
        {R"("")", std::nullopt},
        // A shell with -c runs its script; later words are the script's $0,
        // $1…, which it may run: then the whole list.
        {R"(["zsh", "-c", "echo"])", "echo"},
        {R"(["zsh", "-c", "echo", "hi"])", "zsh -c echo hi"},
        {R"(["bash", "-cl", "ls"])", "ls"},
        // Any other shell option, or a shell given by a path: the whole
        // vector, each element written as one word.
        {R"(["sh", "-x", "run.sh"])", "sh -x run.sh"},
        {R"(["bash", "--rcfile", "ls", "-c", "touch x"])", "bash --rcfile ls -c 'touch x'"},
        {R"(["./bash", "-c", "ls"])", "./bash -c ls"},
        {R"(["ls", "a b", "", "it's", "$HOME", "*", "=x"])", "ls 'a b' '' \"it's\" '$HOME' '*' '=x'"},
        {R"(["echo", "it's $x"])", "echo 'it'\\''s $x'"},
        {R"(["bash", "-ic", "ls"])", "bash -ic ls"},
        {R"(["bash", "-lc"])", "bash -lc"},
        {R"(["sh", "-c", "git status", "--output=x"])", "sh -c 'git status' --output=x"},
        {R"(["fish", "-c", "ls"])", "fish -c ls"},
        {R"([1, 2])", std::nullopt},
        {R"({"cmd": "ls"})", std::nullopt},
    };
    for (const Row& row : rows) {
        JSONValue value = jsonLiteral(row.value);
        EXPECT_EQ(ToolDescriber::commandText(&value), row.command) << row.value;
    }
    EXPECT_FALSE(ToolDescriber::commandText(nullptr));
}

}  // namespace
}  // namespace quillaro
