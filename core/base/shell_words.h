// Reading a shell command line as bash or zsh would split it: its commands,
// each command's words as the program receives them, its redirections, and
// the scripts nested in it. One reader serves both the read-only test and
// the risk check, so that the two never see different words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

struct ShellScript;

struct ShellWord {
    // Quotes and escapes removed; an expansion ("$HOME", "$(date)") keeps its
    // spelling, since what it becomes is known only when it runs.
    std::string text;
    // Holds an unquoted pattern operator of bash or zsh ("*", "?", "[", "^",
    // "#", "~" past a leading home "~", a leading "="): the shell may replace
    // the word by file names, options among them.
    bool hasPattern = false;
    // Holds a parameter, command, arithmetic or process expansion.
    bool expands = false;
    // The bodies of its command and process substitutions, in order.
    std::vector<ShellScript> scripts;
};

struct ShellRedirection {
    std::string op;  // "<", ">", ">>", ">|", "<>", "<<", "<<-", "<<<", "&>", "&>>", ">&", "<&"
    // For "<<" and "<<-" the here-document's body (its substitutions among
    // the scripts, unless the delimiter is quoted), else the target word.
    ShellWord target;
};

struct ShellCommand {
    std::vector<ShellWord> words;
    std::vector<ShellRedirection> redirections;
    bool pipesOn = false;  // "|" or "|&" follows: its output is the next command's input
};

struct ShellScript {
    // Every simple command in order, those inside subshells and groups too.
    std::vector<ShellCommand> commands;
    // No quote, substitution or subshell left open.
    bool complete = true;
    // Nesting deeper than the reader follows: the rest was not read.
    bool cutShort = false;
    // A "!" outside single quotes: an interactive shell replaces it by an
    // earlier line of its history.
    bool expandsHistory = false;
    // The text of a quote left open, which the shell would refuse, or which
    // a terminal would join to whatever is typed next.
    std::optional<std::string> leftOpen;
    // The text of each comment ("# …" from the start of a word to the end
    // of its line), which bash passes over and an interactive zsh reads as words.
    std::vector<std::string> comments;
};

// Never fails; nesting deeper than the reader follows cuts the script short
// and leaves it incomplete.
ShellScript readShellScript(std::string_view text);

// The word written so that the reader (and the shell) gives it back whole:
// bare when it holds only plain characters, else quoted.
std::string shellQuoted(std::string_view word);

}  // namespace quillaro
