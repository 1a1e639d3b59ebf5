// Every command a shell line would run, for the risk check: the commands of
// each list and pipeline, and those read from inside them (the command of
// "sudo" or "xargs", the script of "sh -c", "eval" or "ssh", substitutions,
// text piped from echo into a shell, an argument that holds a command line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

struct LineCommand {
    std::vector<std::string> words;  // as the program receives them
    size_t program = 0;              // the program's word, past assignments and "if", "{"…; words.size() when none
    std::string name;                // the program's name, lower-cased: "rm" for "/bin/rm", "\rm" and "'rm'"
    std::vector<std::string> writes;  // the files its redirections write to
    std::vector<std::string> replaces;  // those of them it empties first: "> f", not ">> f"
    bool takesText = false;           // its words are text or names, never a command: echo, grep, git commit…
    int depth = 0;                    // 0 for a command of the line itself, more for one read from inside another
    bool feedsInterpreter = false;    // what it prints becomes code that a shell or interpreter runs
    bool fedByPipe = false;           // it reads the output of a command before it that no one judged
    // Per word: it holds an expansion, whose value only the running shell
    // knows; it holds a pattern the shell turns into file names.
    std::vector<bool> expands;
    std::vector<bool> globs;
    std::vector<std::string> inputTexts;  // what it reads that the line itself holds: here-documents, echo's words piped in
    std::string via;       // the program that runs it from its words: "xargs" for "xargs rm", "" for none
    bool guessed = false;  // words of a program not known to run a command, that read as one: "taskset 1 rm -rf x"
    // Read from an argument that holds a command line, of a program not
    // known to run one: "tmux new 'rm -rf ~'", and prose alike.
    bool fromArgument = false;

    bool expandsAt(size_t word) const { return word < expands.size() && expands[word]; }
    bool globsAt(size_t word) const { return word < globs.size() && globs[word]; }
};

// Whether the command runs commands or scripts its words hold: "sudo rm …",
// "ssh host 'rm …'", "sh -c '…'", "python3 -m twine …".
bool runsOtherCommands(const LineCommand& command);

// Whether the command is a shell or interpreter that reads the program it
// runs from its input ("sh", "bash -s", "python3 -", "source /dev/stdin").
bool readsProgramFromInput(const LineCommand& command);

// What a program runs of its own words, read as the risk check reads a
// line: the commands its words hold ("nice -n 5 bash x": "bash x";
// "timeout 60 make -s": "make -s"; "find . -exec cat {} ;": "cat {}"), and
// whether it runs a script they hold, which this answer does not read
// ("flock -c '…'", "env -S '…'", "sh -c '…'", "ssh host '…'").
struct WordsRun {
    std::vector<std::vector<std::string>> commands;
    bool script = false;
};
WordsRun wordsRunBy(const std::vector<std::string>& words);

struct LineCommands {
    std::vector<LineCommand> commands;  // each before those read from inside it
    // Every command of the line itself is there; false when commands nested
    // deeper, or more of them, than are followed were left out.
    bool whole = true;
};

// `namesCommand`, when given, tells which words of a program that is not
// known to run a command start one all the same ("rm" in "parallel rm -rf
// ::: a", "docker exec box rm -rf /"): the words from there on are judged
// as a command too.
LineCommands lineCommands(std::string_view line, bool (*namesCommand)(std::string_view name) = nullptr);

}  // namespace quillaro
