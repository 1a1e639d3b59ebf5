#include "core/gating/line_commands.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/base/shell_words.h"
#include "core/base/text.h"
#include "core/gating/command_options.h"
#include "core/gating/given_code.h"

namespace quillaro {
namespace {

constexpr int kMaxDepth = 8;            // commands read from inside commands inside commands…
constexpr size_t kMaxCommands = 4096;   // commands judged for one line

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// "NAME=value", "NAME+=value", "NAME[i]=value" before a command.
bool isAssignment(std::string_view word) {
    std::string_view name = word.substr(0, word.find('='));
    if (name.size() == word.size()) return false;
    name = name.substr(0, name.find('['));
    if (name.ends_with('+')) name.remove_suffix(1);
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && std::all_of(name.begin(), name.end(), isNameChar);
}

// The word of the program, past assignments and the words that open or
// close a compound command; none for the head of a loop, a case or a function.
size_t programWord(const std::vector<std::string>& words) {
    size_t i = 0;
    while (i < words.size() &&
           (isAssignment(words[i]) || isOneOf(words[i], {"!", "{", "}", "if", "then", "else", "elif", "fi", "do",
                                                         "done", "while", "until", "esac", "coproc"})))
        ++i;
    if (i < words.size() && isOneOf(words[i], {"for", "case", "select", "function", "in"})) return words.size();
    return i;
}

// Programs that hand all their words to another, whose name they take:
// a colouring or a hosting front end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kFrontEnds{{
    {"kubecolor", "kubectl"},
    {"hub", "git"},
}};

// As the shell finds it: "/usr/bin/rm" and zsh's "=rm" are rm; a front end
// is the program it runs.
std::string programName(std::string_view word) {
    std::string name = asciiLowercased(word.substr(word.rfind('/') + 1));
    if (name.starts_with('=')) name.erase(0, 1);
    for (const auto& [frontEnd, program] : kFrontEnds)
        if (name == frontEnd) return std::string(program);
    return name;
}

// How a program runs another command or program given in its words.
enum class Runs {
    command,       // the words after its options (and operands) are a command: sudo, xargs, timeout
    shellScript,   // with a code option, its first operand is a script: sh -c
    optionScript,  // the value of its script option is a script: su -c
    joinedScript,  // its words after its options (and operands) are one script: eval, ssh, watch
    program,       // an interpreter of another language: its code is not shell
};

struct ProgramShape {
    std::string_view name;
    Runs runs;
    std::string_view valueLetters = "";  // short options that take a value, attached or the next word
    std::string_view valueNames = "";    // long options that take a value, each between spaces
    int operands = 0;                    // operands before the command: a duration, a folder, a host
    char scriptOption = 0;               // the option whose value is a script: env -S, su -c, flock -c
    std::string_view scriptName = "";    // its long name
    std::string_view codeLetters = "";   // options that put the program on the command line: sh -c, python -c
    // A runner's subcommands, each between spaces, after which its options
    // and then the command come: "uv run", "pnpm exec"; empty for none.
    std::string_view subcommands = "";
};

constexpr std::array<ProgramShape, 53> kShapes{{
    {"sudo", Runs::command, "ugpCDrtTUR",
     " user group prompt chdir close-from role type command-timeout other-user chroot "},
    {"doas", Runs::command, "uC"},
    {"pkexec", Runs::command, "", " user "},
    {"env", Runs::command, "uCS", " unset chdir split-string ", 0, 'S', "split-string"},
    {"nice", Runs::command, "n", " adjustment "},
    {"nohup", Runs::command},
    {"setsid", Runs::command},
    {"builtin", Runs::command},
    {"command", Runs::command},
    {"busybox", Runs::command},
    {"unbuffer", Runs::command},
    {"exec", Runs::command, "a"},
    {"time", Runs::command, "fo", " format output "},
    {"stdbuf", Runs::command, "ioe", " input output error "},
    {"ionice", Runs::command, "cn", " class classdata "},
    {"timeout", Runs::command, "sk", " signal kill-after ", 1},
    {"chroot", Runs::command, "", " userspec groups ", 1},
    {"flock", Runs::command, "wEc", " timeout wait conflict-exit-code command ", 1, 'c', "command"},
    {"xargs", Runs::command, "ILnPsdEa", " arg-file delimiter max-args max-procs max-lines replace max-chars eof "},
    {"strace", Runs::command, "oepsEuaS"},
    {"watch", Runs::joinedScript, "n", " interval "},
    {"ssh", Runs::joinedScript, "BbcDEeFIiJLlmOoPpQRSWw", "", 1},
    {"eval", Runs::joinedScript},
    {"su", Runs::optionScript, "cgGsw", " command group supp-group shell whitelist-environment ", 0, 'c', "command"},
    {"runuser", Runs::optionScript, "cgGsuw", " command group supp-group shell user whitelist-environment ", 0, 'c',
     "command"},
    {"sh", Runs::shellScript, "oO", " rcfile init-file ", 0, 0, "", "c"},
    {"bash", Runs::shellScript, "oO", " rcfile init-file ", 0, 0, "", "c"},
    {"zsh", Runs::shellScript, "oO", "", 0, 0, "", "c"},
    {"dash", Runs::shellScript, "oO", "", 0, 0, "", "c"},
    {"ksh", Runs::shellScript, "oO", "", 0, 0, "", "c"},
    {"mksh", Runs::shellScript, "oO", "", 0, 0, "", "c"},
    {"ash", Runs::shellScript, "oO", "", 0, 0, "", "c"},
    {"yash", Runs::shellScript, "oO", "", 0, 0, "", "c"},
    {"fish", Runs::shellScript, "C", " init-command ", 0, 0, "", "c"},
    {"csh", Runs::shellScript, "", "", 0, 0, "", "c"},
    {"tcsh", Runs::shellScript, "", "", 0, 0, "", "c"},
    {"python", Runs::program, "WXQ", "", 0, 0, "", "cm"},  // python3, python3.12, pypy3 too
    {"perl", Runs::program, "", "", 0, 0, "", "eE"},
    {"ruby", Runs::program, "", "", 0, 0, "", "e"},
    {"node", Runs::program, "r", " require ", 0, 0, "", "ep"},
    {"php", Runs::program, "", "", 0, 0, "", "rBRFE"},
    {"lua", Runs::program, "", "", 0, 0, "", "e"},
    // Runners of a project's environment: the command after their subcommand.
    {"uv", Runs::command, "p",
     " with with-editable with-requirements python package extra group only-group no-group env-file directory "
     "project index default-index ",
     0, 0, "", "", " run "},
    {"poetry", Runs::command, "CP", " directory project ", 0, 0, "", "", " run "},
    {"pipenv", Runs::command, "", "", 0, 0, "", "", " run "},
    {"pdm", Runs::command, "pg", " project global ", 0, 0, "", "", " run "},
    {"conda", Runs::command, "np", " name prefix cwd ", 0, 0, "", "", " run "},
    {"npx", Runs::command, "pc", " package call ", 0, 'c', "call"},
    {"pnpx", Runs::command},
    {"bunx", Runs::command, "p", " package "},
    {"npm", Runs::command, "wc", " package workspace call ", 0, 'c', "call", "", " exec x "},
    {"pnpm", Runs::command, "C", " dir filter ", 0, 0, "", "", " exec dlx "},
    {"yarn", Runs::command, "p", " package cwd ", 0, 0, "", "", " exec dlx "},
}};

const ProgramShape* shapeOf(std::string_view name) {
    if (name.starts_with("python") || name.starts_with("pypy")) name = "python";
    if (name == "nodejs") name = "node";
    auto shape = std::find_if(kShapes.begin(), kShapes.end(), [&](const ProgramShape& s) { return s.name == name; });
    return shape == kShapes.end() ? nullptr : &*shape;
}

// A program whose arguments (and what their substitutions print) become code.
bool runsCode(const LineCommand& command) {
    if (isOneOf(command.name, {"eval", "source", "."})) return true;
    const ProgramShape* shape = shapeOf(command.name);
    return shape && (shape->runs == Runs::shellScript || shape->runs == Runs::program);
}

// A program's options as its shape reads them.
struct OptionScan {
    size_t operand;                     // the first word after the options and leading operands
    std::string letters;                // every short option letter seen
    std::optional<std::string> script;  // the value of the script option
};

bool namesOption(std::string_view names, std::string_view name) {
    for (size_t start = 0; start < names.size();) {
        const size_t end = std::min(names.find(' ', start), names.size());
        if (end > start && names.substr(start, end - start).starts_with(name) && !name.empty()) return true;
        start = end + 1;
    }
    return false;
}

OptionScan scanOptions(const LineCommand& command, const ProgramShape& shape) {
    const std::vector<std::string>& words = command.words;
    OptionScan scan{words.size(), {}, std::nullopt};
    size_t i = command.program + 1;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            ++i;
            break;
        }
        const bool shellOption = shape.runs == Runs::shellScript && word.starts_with('+');  // "+o history"
        if (word.size() < 2 || (word[0] != '-' && !shellOption)) break;
        if (word.starts_with("--")) {
            const size_t equals = word.find('=');
            const std::string_view name = std::string_view(word).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            std::optional<std::string> value;
            if (equals != std::string::npos) value = word.substr(equals + 1);
            else if (namesOption(shape.valueNames, name) && i + 1 < words.size()) value = words[++i];
            if (value && !shape.scriptName.empty() && abbreviates(word, shape.scriptName)) scan.script = value;
            continue;
        }
        for (size_t j = 1; j < word.size(); ++j) {
            const char letter = word[j];
            scan.letters += letter;
            if (shape.valueLetters.find(letter) == std::string_view::npos) continue;
            std::string value = j + 1 < word.size() ? word.substr(j + 1) : i + 1 < words.size() ? words[++i] : "";
            if (letter == shape.scriptOption) scan.script = std::move(value);
            break;
        }
    }
    i = std::min(i + shape.operands, words.size());
    // flock takes its "-c" after its file.
    if (shape.scriptOption && i + 1 < words.size() && words[i] == std::string{'-', shape.scriptOption})
        scan.script = words[i + 1];
    scan.operand = i;
    return scan;
}

// Debuggers and the word after which their words are the program they run.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kDebuggers{{
    {"gdb", "--args"},
    {"cgdb", "--args"},
    {"gdb-multiarch", "--args"},
    {"lldb", "--"},
}};

// The commands and scripts a command runs from its own words.
struct Inner {
    std::vector<std::pair<size_t, size_t>> commands;  // ranges of words
    std::vector<std::string> scripts;

    bool empty() const { return commands.empty() && scripts.empty(); }
};

Inner innerOf(const LineCommand& command) {
    Inner inner;
    const std::vector<std::string>& words = command.words;
    if (command.name == "find") {
        // "-exec cmd … ;" and its kin run a command for every file found.
        for (size_t i = command.program + 1; i < words.size(); ++i) {
            if (!isOneOf(words[i], {"-exec", "-execdir", "-ok", "-okdir"})) continue;
            const size_t begin = i + 1;
            while (i + 1 < words.size() && words[i + 1] != ";" && words[i + 1] != "+") ++i;
            if (i + 1 > begin) inner.commands.emplace_back(begin, i + 1);
        }
        return inner;
    }
    if (command.name == "fd" || command.name == "fdfind") {
        // "-x cmd" and "-X cmd" run a command for the files found, up to ";".
        for (size_t i = command.program + 1; i < words.size(); ++i) {
            if (!isOneOf(words[i], {"-x", "-X", "--exec", "--exec-batch"})) continue;
            const size_t begin = i + 1;
            while (i + 1 < words.size() && words[i + 1] != ";") ++i;
            if (i + 1 > begin) inner.commands.emplace_back(begin, i + 1);
        }
        return inner;
    }
    // A debugger runs the program and arguments after "--args" ("gdb --args
    // rm -rf ~"), lldb those after "--".
    if (const auto debugger = std::find_if(kDebuggers.begin(), kDebuggers.end(),
                                           [&](const auto& row) { return row.first == command.name; });
        debugger != kDebuggers.end()) {
        const auto from = std::find(words.begin() + static_cast<std::ptrdiff_t>(command.program) + 1, words.end(),
                                    debugger->second);
        if (from != words.end() && from + 1 != words.end())
            inner.commands.emplace_back(static_cast<size_t>(from - words.begin()) + 1, words.size());
        return inner;
    }
    const ProgramShape* shape = command.program < words.size() ? shapeOf(command.name) : nullptr;
    if (!shape) return inner;
    OptionScan scan = scanOptions(command, *shape);
    // "python3 -m twine upload" runs the module as the program of its name.
    if (shape->runs == Runs::program) {
        if (shape->name == "python" && scan.letters.ends_with('m') && scan.operand < words.size())
            inner.commands.emplace_back(scan.operand, words.size());
        return inner;
    }
    if (!shape->subcommands.empty()) {
        // Only after its subcommand, whose own options come first, is a command.
        if (scan.operand >= words.size() ||
            shape->subcommands.find(" " + words[scan.operand] + " ") == std::string_view::npos) {
            if (scan.script) inner.scripts.push_back(*scan.script);
            return inner;
        }
        LineCommand subcommand = command;
        subcommand.program = scan.operand;
        scan = scanOptions(subcommand, *shape);
    }
    const bool hasOperand = scan.operand < words.size();
    if (scan.script) {
        inner.scripts.push_back(*scan.script);
        return inner;
    }
    switch (shape->runs) {
        case Runs::command:
            if (hasOperand) inner.commands.emplace_back(scan.operand, words.size());
            break;
        case Runs::shellScript:
            if (hasOperand && scan.letters.find_first_of(shape->codeLetters) != std::string::npos)
                inner.scripts.push_back(words[scan.operand]);
            break;
        case Runs::joinedScript:
            if (hasOperand)
                inner.scripts.push_back(joined(std::vector<std::string>(words.begin() + scan.operand, words.end()), " "));
            break;
        case Runs::optionScript:  // without its script option: a login shell
        case Runs::program: break;
    }
    return inner;
}

// Programs whose words are text or file names, never a command: what they
// are given is not read as a script.
bool takesOnlyText(const LineCommand& command) {
    if (isOneOf(command.name, {"echo", "printf", "grep", "egrep", "fgrep", "rg", "ag", "ls", "cat", "head", "tail",
                               "wc", "file", "stat", "du", "df", "tree", "which"}))
        return true;
    if (command.name != "git") return false;
    // git's command, past its options.
    for (size_t i = command.program + 1; i < command.words.size(); ++i) {
        const std::string& word = command.words[i];
        if (word.starts_with('-')) continue;
        return isOneOf(asciiLowercased(word), {"commit", "tag", "log", "notes", "grep", "stash"});
    }
    return false;
}

bool writesFile(const ShellRedirection& redirection) {
    if (!isOneOf(redirection.op, {">", ">>", ">|", "&>", "&>>", "<>", ">&"})) return false;
    const std::string& target = redirection.target.text;
    return !(redirection.op == ">&" && (target == "-" || std::all_of(target.begin(), target.end(), [](char c) {
                                            return c >= '0' && c <= '9';
                                        })));
}

std::vector<bool> slice(const std::vector<bool>& flags, size_t begin, size_t end) {
    if (begin >= flags.size()) return {};
    return {flags.begin() + begin, flags.begin() + std::min(end, flags.size())};
}

LineCommand commandOf(std::vector<std::string> words, int depth, std::vector<bool> expands = {},
                      std::vector<bool> globs = {}) {
    LineCommand command;
    command.words = std::move(words);
    command.expands = std::move(expands);
    command.globs = std::move(globs);
    command.program = programWord(command.words);
    if (command.program < command.words.size()) command.name = programName(command.words[command.program]);
    command.takesText = takesOnlyText(command);
    command.depth = depth;
    return command;
}

// The command a wrapper finally runs: "sh" for "env sh", "nice -n 5 sh".
LineCommand innermost(LineCommand command) {
    for (int step = 0; step < kMaxDepth; ++step) {
        const Inner inner = innerOf(command);
        if (inner.commands.empty()) break;
        const auto [begin, end] = inner.commands.front();
        command = commandOf({command.words.begin() + begin, command.words.begin() + end}, command.depth,
                            slice(command.expands, begin, end), slice(command.globs, begin, end));
    }
    return command;
}

// The commands of the line itself are always all read; those read from
// inside them only to a depth and a number, past which the reading is not whole.
class LineReading {
public:
    explicit LineReading(bool (*namesCommand)(std::string_view)) : namesCommand_(namesCommand) {}

    LineCommands result;

    void text(std::string_view line, int depth, bool feedsInterpreter) {
        if (!mayGoDeeper(depth)) return;
        script(readShellScript(line), depth, feedsInterpreter);
    }

private:
    bool mayGoDeeper(int depth) {
        if (depth == 0 || (depth <= kMaxDepth && result.commands.size() < kMaxCommands)) return true;
        result.whole = false;
        return false;
    }

    void nested(const ShellScript& nested, int depth, bool feedsInterpreter) {
        if (mayGoDeeper(depth)) script(nested, depth, feedsInterpreter);
    }

    void script(const ShellScript& script, int depth, bool feedsInterpreter) {
        if (script.cutShort) result.whole = false;
        size_t begin = 0;
        for (size_t i = 0; i < script.commands.size(); ++i) {
            if (script.commands[i].pipesOn && i + 1 < script.commands.size()) continue;
            pipeline(script.commands, begin, i + 1, depth, feedsInterpreter);
            begin = i + 1;
        }
        // What follows a quote left open is judged too: a terminal would
        // join it to what comes next. So is a comment's text, which an
        // interactive zsh reads as words.
        if (script.leftOpen) text(*script.leftOpen, depth + 1, feedsInterpreter);
        for (const std::string& comment : script.comments) text(comment, depth + 1, feedsInterpreter);
    }

    void pipeline(const std::vector<ShellCommand>& all, size_t begin, size_t end, int depth, bool feedsInterpreter) {
        std::vector<LineCommand> stages;
        // Per stage, what it reads as its input that the line holds: its
        // here-documents; the input of what runs it, for the first ("ssh
        // prod bash <<'EOF'"); what cat passes on of its own ("cat <<'EOF' | psql").
        std::vector<std::vector<std::string>> inputs(end - begin);
        inputs.front() = inherited_;
        for (size_t i = begin; i < end; ++i) {
            std::vector<std::string> words;
            std::vector<bool> expands, globs;
            for (const ShellWord& word : all[i].words) {
                words.push_back(word.text);
                expands.push_back(word.expands);
                globs.push_back(word.hasPattern);
            }
            LineCommand stage = commandOf(std::move(words), depth, std::move(expands), std::move(globs));
            stage.fromArgument = inArgument_ > 0;
            for (const ShellRedirection& redirection : all[i].redirections) {
                if (writesFile(redirection)) stage.writes.push_back(redirection.target.text);
                if (writesFile(redirection) && !isOneOf(redirection.op, {">>", "&>>", "<>"}))
                    stage.replaces.push_back(redirection.target.text);
                if (isOneOf(redirection.op, {"<<", "<<-", "<<<"})) inputs[i - begin].push_back(redirection.target.text);
            }
            stages.push_back(std::move(stage));
        }
        for (size_t i = 0; i < stages.size(); ++i) {
            stages[i].inputTexts.insert(stages[i].inputTexts.end(), inputs[i].begin(), inputs[i].end());
            if (i + 1 == stages.size()) break;
            if (isOneOf(stages[i].name, {"echo", "printf"}))
                stages[i + 1].inputTexts.push_back(
                    joined({stages[i].words.begin() + stages[i].program + 1, stages[i].words.end()}, " "));
            else if (printsItsInput(stages[i]))
                inputs[i + 1].insert(inputs[i + 1].end(), inputs[i].begin(), inputs[i].end());
        }
        // Whether a later stage runs as code what reaches it.
        std::vector<bool> codeAfter(stages.size(), false);
        for (size_t i = stages.size(); i-- > 1;)
            codeAfter[i - 1] = codeAfter[i] || readsProgramFromInput(innermost(stages[i]));
        for (size_t i = 0; i < stages.size(); ++i) {
            LineCommand& stage = stages[i];
            const bool printsText = isOneOf(stage.name, {"echo", "printf"});
            stage.feedsInterpreter = feedsInterpreter || codeAfter[i];
            // What echo prints into a shell is a script whose words are judged,
            // and so is what cat passes on of the line's own; any other
            // command's output is not known.
            if (i + 1 < stages.size()) stages[i + 1].fedByPipe = !printsText && !printsItsInput(stage);
            add(stage, &all[begin + i], inputs[i]);
            if (printsText && codeAfter[i]) printedScript(stage, depth + 1);
        }
    }

    // cat with no file of its own prints its input as it is.
    static bool printsItsInput(const LineCommand& command) {
        return command.name == "cat" &&
               std::all_of(command.words.begin() + static_cast<std::ptrdiff_t>(command.program) + 1, command.words.end(),
                           [](const std::string& word) { return word.starts_with('-'); });
    }

    // What echo or printf prints, with the escapes either may turn into line
    // breaks and tabs (dash's echo does, unasked).
    void printedScript(const LineCommand& command, int depth) {
        std::string printed = joined({command.words.begin() + command.program + 1, command.words.end()}, " ");
        std::string script;
        for (size_t i = 0; i < printed.size(); ++i) {
            const char next = i + 1 < printed.size() ? printed[i + 1] : '\0';
            if (printed[i] == '\\' && (next == 'n' || next == 't')) {
                script += next == 'n' ? '\n' : '\t';
                ++i;
            } else {
                script += printed[i];
            }
        }
        text(script, depth, false);
    }

    // A command, with what it reads as its input that the line holds
    // (`input`), which what it runs reads in turn.
    void add(const LineCommand& command, const ShellCommand* source, const std::vector<std::string>& input = {}) {
        const std::vector<std::string> outer = std::exchange(inherited_, {});
        addWithInput(command, source, input);
        inherited_ = outer;
    }

    void addWithInput(const LineCommand& command, const ShellCommand* source, const std::vector<std::string>& input) {
        if (!mayGoDeeper(command.depth)) return;
        result.commands.push_back(command);
        const int deeper = command.depth + 1;
        const bool code = runsCode(command);
        if (source) {
            // A substitution in the program's place runs what it prints.
            for (size_t w = 0; w < source->words.size(); ++w)
                for (const ShellScript& substitution : source->words[w].scripts)
                    nested(substitution, deeper, code || w == command.program);
            for (const ShellRedirection& redirection : source->redirections)
                for (const ShellScript& substitution : redirection.target.scripts) nested(substitution, deeper, code);
        }
        // A shell or interpreter that reads its program from its input runs
        // the here-document: "bash <<EOF … EOF", "sh <<< 'rm -rf ~'"; so
        // does one that a wrapper or a script runs ("sudo bash <<EOF", "ssh
        // prod bash <<EOF"), which reads the same input.
        if (readsProgramFromInput(command))
            for (const std::string& program : input) text(program, deeper, false);
        const Inner inner = innerOf(command);
        for (const auto& [begin, end] : inner.commands) add(wrappedIn(command, begin, end), nullptr, input);
        inherited_ = input;
        for (const std::string& nested : inner.scripts) text(nested, deeper, false);
        inherited_.clear();
        // An alias is run as the text it stands for.
        if (command.name == "alias") {
            for (size_t w = command.program + 1; w < command.words.size(); ++w)
                if (const size_t equals = command.words[w].find('='); equals != std::string::npos)
                    text(std::string_view(command.words[w]).substr(equals + 1), deeper, false);
            return;
        }
        // An argument that holds a command line may be run by a program not
        // known to run one: "tmux new 'rm -rf ~'", "docker exec box sh -c '…'";
        // so may the words from one that names a command on. An interpreter's
        // words are code of its own language, judged as such.
        if (!inner.empty() || command.takesText || command.guessed || runsGivenCode(command.name)) return;
        for (size_t w = command.program + 1; w < command.words.size(); ++w) {
            if (command.words[w].find_first_of(" \t\n;&|") != std::string::npos) {
                ++inArgument_;
                text(command.words[w], deeper, false);
                // So may a string quoted inside it, as a command list is
                // written in JSON ("commands=[\"rm -rf /srv\"]"), and the
                // value of a setting it holds ("commands=rm -rf /srv").
                for (const std::string& quoted : quotedStrings(command.words[w])) text(quoted, deeper, false);
                if (const size_t equals = command.words[w].find('=');
                    equals != std::string::npos && equals < command.words[w].find_first_of(" \t\n"))
                    text(std::string_view(command.words[w]).substr(equals + 1), deeper, false);
                --inArgument_;
            }
            if (namesCommand_ && namesCommand_(programName(command.words[w]))) {
                LineCommand guessed = wrappedIn(command, w, command.words.size());
                guessed.guessed = true;
                add(guessed, nullptr, input);
            }
        }
    }

    // The command of `command`'s words from `begin` to `end`, run by it.
    static LineCommand wrappedIn(const LineCommand& command, size_t begin, size_t end) {
        LineCommand wrapped = commandOf({command.words.begin() + begin, command.words.begin() + end}, command.depth + 1,
                                        slice(command.expands, begin, end), slice(command.globs, begin, end));
        wrapped.feedsInterpreter = command.feedsInterpreter;
        wrapped.fedByPipe = command.fedByPipe;
        wrapped.via = command.name;
        wrapped.fromArgument = command.fromArgument;
        wrapped.inputTexts = command.inputTexts;  // it reads the same input
        return wrapped;
    }

    // The strings between double quotes in `word` that hold a blank, a
    // backslash taking the character after it.
    static std::vector<std::string> quotedStrings(std::string_view word) {
        std::vector<std::string> found;
        std::optional<std::string> open;
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '\\' && open && i + 1 < word.size()) {
                *open += word[++i];
            } else if (word[i] == '"') {
                if (open && open->find_first_of(" \t") != std::string::npos) found.push_back(std::move(*open));
                open = open ? std::nullopt : std::optional<std::string>(std::string());
            } else if (open) {
                *open += word[i];
            }
        }
        return found;
    }

    bool (*namesCommand_)(std::string_view);
    int inArgument_ = 0;  // reading an argument that holds a command line
    // The input of the command whose script is being read, which the script's first commands read.
    std::vector<std::string> inherited_;
};

}  // namespace

bool runsOtherCommands(const LineCommand& command) { return !innerOf(command).empty(); }

WordsRun wordsRunBy(const std::vector<std::string>& words) {
    const LineCommand command = commandOf(words, 0);
    const Inner inner = innerOf(command);
    WordsRun run;
    run.script = !inner.scripts.empty();
    for (const auto& [begin, end] : inner.commands) run.commands.emplace_back(words.begin() + begin, words.begin() + end);
    return run;
}

bool readsProgramFromInput(const LineCommand& command) {
    auto fromInput = [](std::string_view operand) { return isOneOf(operand, {"-", "/dev/stdin", "/proc/self/fd/0"}); };
    if (command.program >= command.words.size()) return false;
    if (isOneOf(command.name, {"source", "."}))
        return command.program + 1 < command.words.size() && fromInput(command.words[command.program + 1]);
    const ProgramShape* shape = shapeOf(command.name);
    // A remote shell given no command runs the login shell there, on what it reads ("ssh prod <<'EOF'"); not
    // one told to run none ("ssh -N").
    if (shape && shape->runs == Runs::joinedScript && shape->operands > 0) {
        const OptionScan scan = scanOptions(command, *shape);
        return scan.operand >= command.words.size() && scan.letters.find('N') == std::string::npos;
    }
    if (!shape || (shape->runs != Runs::shellScript && shape->runs != Runs::program)) return false;
    const OptionScan scan = scanOptions(command, *shape);
    if (scan.letters.find_first_of(shape->codeLetters) != std::string::npos) return false;
    if (shape->runs == Runs::shellScript && scan.letters.find('s') != std::string::npos) return true;
    return scan.operand >= command.words.size() || fromInput(command.words[scan.operand]);
}

LineCommands lineCommands(std::string_view line, bool (*namesCommand)(std::string_view)) {
    LineReading reading(namesCommand);
    reading.text(line, 0, false);
    return std::move(reading.result);
}

}  // namespace quillaro
