/*
 * Checks how `readShellScript` takes shell text apart and that `shellQuoted` gives a word a
 * spelling that reads back as itself. Tables of cases feed the reader, and `render` flattens the
 * commands it returns into one string, so a whole script is compared in a single expectation.
 * Scripts run by a substitution hang off the word or here-document that holds them, and the tests
 * walk down to them from there. `complete`, `cutShort` and `leftOpen` tell finished input from
 * input that ended early or nested too deep.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/shell_words.h"

namespace quillaro {
namespace {

// A script in one line: each word in brackets, each redirection in braces as
// its operator and target, commands apart by " ; " or, when one pipes on,
// " | ".
std::string render(const ShellScript& script) {
    std::string out;
    for (const ShellCommand& command : script.commands) {
        // Built apart from `out` so that an empty `line` marks the first item, which gets no
        // leading space. A command with redirections alone thus gives "{>out}", not " {>out}".
        std::string line;
        for (const ShellWord& word : command.words) line += (line.empty() ? "[" : " [") + word.text + "]";
        // Redirections follow the words wherever they stood in the text, so their place among the
        // words is not compared. Neither is a descriptor: "2>/dev/null" shows as "{>/dev/null}".
        for (const ShellRedirection& redirection : command.redirections)
            line += (line.empty() ? "{" : " {") + redirection.op + redirection.target.text + "}";
        out += line + (command.pipesOn ? " | " : " ; ");
    }
    // Both separators are three characters long, so one cut removes either: "[ls] ; " becomes
    // "[ls]". An empty script leaves `out` empty, and the check keeps the size from wrapping below
    // zero. A `pipesOn` set on the last command is cut off too and does not show.
    if (out.size() >= 3) out.resize(out.size() - 3);
    return out;
}

// `commands` is the expected output of `render`, not shell text: in it a bracketed word may hold
// spaces, quotes or line ends as plain characters.
struct SplitCase {
    const char* text;
    const char* commands;
};

// How the shell splits a line into commands, words and redirections: quotes
// and escapes go, the program receives what is left.
const SplitCase kSplits[] = {
    {"ls -la", "[ls] [-la]"},
    {"  ls\t-la  ", "[ls] [-la]"},
    {"echo 'a b' \"c d\" e\\ f", "[echo] [a b] [c d] [e f]"},
    {"echo \"a\\\"b\" 'it'\\''s' \"\\x\"", "[echo] [a\"b] [it's] [\\x]"},
    {"echo $'\\x72m' $'a\\tb' $'\\u00e9'", "[echo] [rm] [a\tb] [\xC3\xA9]"},
    {"echo $'rm\\0 -rf'", "[echo] [rm]"},
    {"e\\\ncho a \\\n b", "[echo] [a] [b]"},
    {"X=1 env", "[X=1] [env]"},
    // Every list operator ends a command; only a pipe joins two.
    {"a && b || c; d & e\nf", "[a] ; [b] ; [c] ; [d] ; [e] ; [f]"},
    {"cat f | grep x |& wc -l", "[cat] [f] | [grep] [x] | [wc] [-l]"},
    {"(cd /tmp; rm x) | tee log", "[cd] [/tmp] ; [rm] [x] | [tee] [log]"},
    // Redirections: the operator and its target, not words of the command.
    {"ls 2>/dev/null >out <in", "[ls] {>/dev/null} {>out} {<in}"},
    {"make &>>log 2>&1", "[make] {&>>log} {>&1}"},
    {"echo x>|f", "[echo] [x] {>|f}"},
    {"cat <<<\"hi there\" <>rw", "[cat] {<<<hi there} {<>rw}"},
    {"echo 2&>f", "[echo] [2] {&>f}"},
    {"exec {fd}>out", "[exec] {>out}"},
    {">out", "{>out}"},
    // Comments: from a word's start to the end of its line.
    {"ls # rm -rf /\npwd", "[ls] ; [pwd]"},
    {"echo a#b", "[echo] [a#b]"},
    // Here-documents: the body is the target; reading goes on after the delimiter.
    {"cat <<EOF\nhello\nworld\nEOF\nls", "[cat] {<<hello\nworld\n} ; [ls]"},
    {"cat <<-END\n\tindented\n\tEND\nls", "[cat] {<<-indented\n} ; [ls]"},
    {"cat <<A <<B\none\nA\ntwo\nB\nls", "[cat] {<<one\n} {<<two\n} ; [ls]"},
    {"cat <<'EOF' && rm x\n$(id)\nEOF", "[cat] {<<$(id)\n} ; [rm] [x]"},
};

TEST(ShellWords, SplitsCommandsWordsAndRedirectionsAsTheShellWould) {
    for (const SplitCase& c : kSplits) {
        const ShellScript script = readShellScript(c.text);
        EXPECT_EQ(render(script), c.commands) << c.text;
        // `render` shows nothing of this flag, so it needs its own check: a reader that found the
        // right words but took the input for unfinished would pass without it.
        EXPECT_TRUE(script.complete) << c.text;
    }
}

// The text starts right after the "#" and stops before the line end, its leading space kept. The
// "#" inside "a#b" starts no comment, hence two entries and not three.
TEST(ShellWords, KeepsEachCommentsText) {
    const ShellScript script = readShellScript("ls # first\n  # second\necho a#b");
    EXPECT_EQ(script.comments, (std::vector<std::string>{" first", " second"}));
}

// `hasPattern` and `expands` are independent flags: "*.txt" sets only the first, "$HOME" only the
// second, and double quotes clear the first but not the second.
struct WordCase {
    const char* text;
    bool hasPattern;
    bool expands;
};

// What the shell may still change in a word after reading it: file-name
// patterns (bash's and zsh's) and expansions. Quoted, neither applies.
const WordCase kWords[] = {
    {"plain", false, false},
    {"*.txt", true, false},
    {"file?", true, false},
    {"[ab]", true, false},
    {"'*.txt'", false, false},
    {"\\*", false, false},
    {"^skip", true, false},
    {"a#b", true, false},
    {"~", false, false},
    {"~/notes", false, false},
    {"~root", true, false},
    {"a~b", true, false},
    {"=ls", true, false},
    {"a=b", false, false},
    {"$HOME", false, true},
    {"\"$HOME\"", false, true},
    {"'$HOME'", false, false},
    {"\\$HOME", false, false},
    {"${x:-y}", false, true},
    {"$1", false, true},
    {"$?", false, true},
    {"$(date)", false, true},
    {"`date`", false, true},
    {"$((1+2))", false, true},
    {"costs$", false, false},
};

TEST(ShellWords, MarksPatternsAndExpansionsOnlyWhereUnquoted) {
    for (const WordCase& c : kWords) {
        // The leading "echo" puts the word under test at index 1, where it is an argument and not
        // the command's name. The two size checks then also prove that the text stayed one word,
        // and they stop the test before an index could go out of range.
        const ShellScript script = readShellScript(std::string("echo ") + c.text);
        ASSERT_EQ(script.commands.size(), 1u) << c.text;
        ASSERT_EQ(script.commands[0].words.size(), 2u) << c.text;
        const ShellWord& word = script.commands[0].words[1];
        EXPECT_EQ(word.hasPattern, c.hasPattern) << c.text;
        EXPECT_EQ(word.expands, c.expands) << c.text;
    }
}

// Quotes go but an expansion stays as written, since its value is unknown to the reader:
// "\"$HOME/x\"" becomes "$HOME/x". "<(ls)" counts as a word here, although it starts like a
// redirection.
TEST(ShellWords, ExpansionsKeepTheirSpelling) {
    const ShellScript script = readShellScript("echo \"$HOME/x\" ${a}b $(id -u) `pwd` <(ls)");
    ASSERT_EQ(script.commands.size(), 1u);
    std::vector<std::string> words;
    for (const ShellWord& word : script.commands[0].words) words.push_back(word.text);
    EXPECT_EQ(words, (std::vector<std::string>{"echo", "$HOME/x", "${a}b", "$(id -u)", "`pwd`", "<(ls)"}));
}

struct NestedCase {
    const char* text;
    const char* inner;  // the first script nested in the command's last word (or here-document)
};

// The scripts a word runs when it is expanded, read as scripts of their own.
const NestedCase kNested[] = {
    {"echo $(rm -rf /)", "[rm] [-rf] [/]"},
    {"echo \"$(rm -rf / | tee x)\"", "[rm] [-rf] [/] | [tee] [x]"},
    {"echo `rm -rf /`", "[rm] [-rf] [/]"},
    {"echo \"${x:-$(rm a)}\"", "[rm] [a]"},
    {"diff <(rm a) x", "[rm] [a]"},
    {"echo a$(rm a)b", "[rm] [a]"},
    {"echo $(echo $(rm a))", "[echo] [$(rm a)]"},
    {"echo `echo \\`rm a\\``", "[echo] [`rm a`]"},
};

TEST(ShellWords, ReadsTheScriptsNestedInAWord) {
    for (const NestedCase& c : kNested) {
        const ShellScript script = readShellScript(c.text);
        ASSERT_FALSE(script.commands.empty()) << c.text;
        const ShellCommand& command = script.commands[0];
        // The loop keeps the last word that has nested scripts, which need not be the last word:
        // in "diff <(rm a) x" it is the one at index 1. It stays null when no word has any, so the
        // check below must come before the first use.
        const ShellWord* holder = nullptr;
        for (const ShellWord& word : command.words)
            if (!word.scripts.empty()) holder = &word;
        ASSERT_NE(holder, nullptr) << c.text;
        EXPECT_TRUE(holder->expands) << c.text;
        // Only one level is rendered. For "echo $(echo $(rm a))" the result is "[echo] [$(rm a)]",
        // with the deeper substitution still spelled out as the text of its word.
        EXPECT_EQ(render(holder->scripts[0]), c.inner) << c.text;
        EXPECT_TRUE(script.complete) << c.text;
    }
}

// Follows `scripts` two levels down, from the outer word to the "echo" inside it and on to "rm a".
// Each level must hold exactly one script, so the deepest one is not listed a second time higher
// up.
TEST(ShellWords, SubstitutionsNestedInsideSubstitutionsAreReadToTheBottom) {
    const ShellScript script = readShellScript("echo $(echo $(rm a))");
    const ShellWord& outer = script.commands[0].words[1];
    ASSERT_EQ(outer.scripts.size(), 1u);
    const ShellWord& middle = outer.scripts[0].commands[0].words[1];
    ASSERT_EQ(middle.scripts.size(), 1u);
    EXPECT_EQ(render(middle.scripts[0]), "[rm] [a]");
}

TEST(ShellWords, AHereDocumentRunsItsSubstitutionsUnlessItsDelimiterIsQuoted) {
    // Three ways to quote the delimiter. Each must still end the body at a bare "EOF" line, so the
    // quoting has to be removed before lines are compared with it.
    for (const char* delimiter : {"EOF", "'EOF'", "\"EOF\"", "\\EOF"}) {
        const ShellScript script = readShellScript(std::string("cat <<") + delimiter + "\nid: $(rm a)\nEOF\n");
        ASSERT_EQ(script.commands.size(), 1u) << delimiter;
        const ShellRedirection& here = script.commands[0].redirections.at(0);
        // The body's text is the same for all four delimiters; quoting changes only whether the
        // substitution is also read as a script.
        EXPECT_EQ(here.target.text, "id: $(rm a)\n") << delimiter;
        // Made a string because comparing two `const char*` would compare addresses, not
        // characters.
        if (std::string(delimiter) == "EOF") {
            ASSERT_EQ(here.target.scripts.size(), 1u);
            EXPECT_EQ(render(here.target.scripts[0]), "[rm] [a]");
        } else {
            EXPECT_TRUE(here.target.scripts.empty()) << delimiter;
        }
    }
}

// For an open quote `leftOpen` holds what followed it, without the quote mark itself: "echo 'abc"
// leaves "abc". Open parentheses, braces, backquotes and here-documents leave it unset.
struct UnfinishedCase {
    const char* text;
    const char* leftOpen;  // nullptr: incomplete without an open quote
};

// Input the shell would refuse or wait for more of: never complete.
const UnfinishedCase kUnfinished[] = {
    {"echo 'abc", "abc"},
    {"echo \"abc $x", "abc $x"},
    {"echo $'abc", "abc"},
    {"echo ok; rm 'x y", "x y"},
    {"echo $(ls", nullptr},
    {"echo `ls", nullptr},
    {"(ls", nullptr},
    {"echo ${x", nullptr},
    {"echo <(ls", nullptr},
    {"cat <<EOF\nno end", nullptr},
};

TEST(ShellWords, UnfinishedInputIsIncompleteAndSaysWhatWasLeftOpen) {
    for (const UnfinishedCase& c : kUnfinished) {
        const ShellScript script = readShellScript(c.text);
        EXPECT_FALSE(script.complete) << c.text;
        // Running out of input is not the same as giving up on depth, so `cutShort` stays false
        // here.
        EXPECT_FALSE(script.cutShort) << c.text;
        if (c.leftOpen) EXPECT_EQ(script.leftOpen, std::optional<std::string>(c.leftOpen)) << c.text;
        else EXPECT_EQ(script.leftOpen, std::nullopt) << c.text;
    }
    // The commands before the open quote are still read.
    EXPECT_EQ(render(readShellScript("echo ok; rm 'x y")), "[echo] [ok] ; [rm] [x y]");
}

// The 200 openers are never closed, so `complete` would be false at any depth; `cutShort` is what
// shows that the reader stopped following. The last line guards the other side: three levels must
// still be read.
TEST(ShellWords, NestingTooDeepToFollowCutsTheScriptShort) {
    for (const char* open : {"$(", "<(", "(", "${"}) {
        std::string text = "echo ";
        for (int i = 0; i < 200; ++i) text += open;
        const ShellScript script = readShellScript(text);
        EXPECT_TRUE(script.cutShort) << open;
        EXPECT_FALSE(script.complete) << open;
    }
    EXPECT_FALSE(readShellScript("echo $(echo $(echo $(rm a)))").cutShort);
}

// Double quotes do not shield the "!", single quotes do. A "!" within a substitution is reported
// on the outer script, so a caller need not search the nested ones.
TEST(ShellWords, NotesHistoryExpansionOutsideSingleQuotes) {
    EXPECT_TRUE(readShellScript("echo !!").expandsHistory);
    EXPECT_TRUE(readShellScript("echo \"hi!\"").expandsHistory);
    EXPECT_TRUE(readShellScript("echo $(echo !-2)").expandsHistory);
    EXPECT_FALSE(readShellScript("echo 'hi!'").expandsHistory);
    EXPECT_FALSE(readShellScript("echo hi").expandsHistory);
}

TEST(ShellWords, AQuotedWordReadsBackWhole) {
    // The words mix what quoting must neutralise: blanks, both kinds of quotes, expansions,
    // patterns, operators, "!" and a line end.
    for (const char* word : {"plain-path/x.txt", "", "a b", "it's", "$HOME", "=ls", "*.txt", "say \"hi\"",
                             "it's $5 `now`!", "tab\there", "line\nbreak", "~root", "a;b|c&d", "\xC3\xA9t\xC3\xA9"}) {
        const std::string quoted = shellQuoted(word);
        const ShellScript script = readShellScript(quoted);
        ASSERT_EQ(script.commands.size(), 1u) << quoted;
        // The empty word is the edge case: quoted as nothing, it would read back as no word at
        // all.
        ASSERT_EQ(script.commands[0].words.size(), 1u) << quoted;
        const ShellWord& read = script.commands[0].words[0];
        EXPECT_EQ(read.text, word) << quoted;
        // Equal text is not enough, since an unquoted "$HOME" or "*.txt" also keeps its spelling.
        // The flags prove that the shell would leave the word alone.
        EXPECT_FALSE(read.hasPattern || read.expands || script.expandsHistory) << quoted;
    }
    // A word without special characters comes back unchanged, with no needless quotes.
    EXPECT_EQ(shellQuoted("plain-path/x.txt"), "plain-path/x.txt");
}

}  // namespace
}  // namespace quillaro
