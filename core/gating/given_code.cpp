#include "core/gating/given_code.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "core/base/text.h"
#include "core/gating/command_options.h"

namespace quillaro {
namespace {

// How the code a program is given is judged.
enum class Language {
    general,  // a programming language: harmless only when it plainly prints
    awk,      // harmful with system(), a pipe, or print into a file
    sed,      // harmful with its "e" and "w" commands and flags
    editor,   // an editor's commands: always harmful (":!", ":w")
    escapes,  // a client's or debugger's commands: harmful when one escapes to the shell
};

// Which operands hold code.
enum class Operands {
    none,
    first,       // the program, unless an option gave it: awk, sed
    afterFirst,  // each after the database's file: sqlite3
};

// One family of programs that run code they are given, as data.
struct Interpreter {
    std::string_view programs;      // base names, space-separated; "python*" a prefix
    std::string_view codeLetters;   // short options whose value is code: python -c
    std::string_view codeNames;     // long options whose value is code, space-separated ("--eval", or "-ex" with one dash)
    std::string_view valueLetters;  // short options that take a value: python -W, ruby -r
    std::string_view valueNames;    // long options that take a value
    Language language = Language::general;
    std::string_view codeCommand = "";  // a subcommand whose operand is code: "deno eval"
    char fileLetter = 0;                // its program from a file instead: awk -f, sed -f
    Operands operands = Operands::none;
    std::string_view escapes = "";      // for Language::escapes: commands, lower-cased, comma-separated, that reach the shell
};

constexpr auto kInterpreters = std::to_array<Interpreter>({
    {"python* pypy*", "c", "", "WXQ", ""},
    {"perl", "eE", "", "IMm", ""},
    {"ruby", "e", "", "rICE", "--require"},
    {"node nodejs bun tsx ts-node", "ep", "--eval --print", "r", "--require --import --loader --experimental-loader --conditions --input-type --title"},
    {"deno", "", "", "", "", Language::general, "eval"},
    {"php", "rBRFE", "", "dcz", ""},
    {"lua luajit", "e", "", "l", ""},
    {"elixir", "e", "--eval", "r", "--require --sname --name --cookie --erl --logger-otp-reports"},
    {"rscript", "e", "", "", ""},
    {"julia", "eE", "--eval --print", "Jtp", "--project --threads --procs --load"},
    {"emacs", "", "--eval -eval", "lLf", "--load --directory --funcall"},
    {"pwsh powershell", "c", "-command -encodedcommand -ec -e", "", "-file -f"},
    {"osascript", "e", "", "", ""},
    {"vim vi nvim ex view gvim", "cS", "--cmd", "", "", Language::editor},
    {"awk gawk mawk nawk", "e", "--source", "vFf", "--assign --field-separator --file --include --load", Language::awk, "",
     'f', Operands::first},
    {"sed gsed", "e", "--expression", "fl", "--file --line-length", Language::sed, "", 'f', Operands::first},
    {"psql", "c", "--command", "dhpUfvoLTFP", "--dbname --host --port --username --file --set --variable --output",
     Language::escapes, "", 0, Operands::none, "\\!,\\o |,\\g |,\\o|,\\g|,\\copy"},
    {"mysql mariadb", "e", "--execute", "uphPSD", "--user --host --port --socket --database", Language::escapes, "", 0,
     Operands::none, "\\!,system "},
    {"sqlite3 duckdb", "", "-cmd", "", "", Language::escapes, "", 0, Operands::afterFirst, ".shell,.system,.output |,.once |,.import |,.read |"},
    {"gdb", "", "-ex --eval-command -iex --init-eval-command", "x", "--command", Language::escapes, "", 0, Operands::none,
     "shell,!,pipe,|,python,py,pi,guile,source,call"},
    {"lldb", "o", "--one-line -o", "", "", Language::escapes, "", 0, Operands::none, "platform shell,script,command script"},
});

bool listHolds(std::string_view list, std::string_view name) {
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(' ', start), list.size());
        const std::string_view entry = list.substr(start, end - start);
        start = end + 1;
        if (entry.ends_with('*') ? name.starts_with(entry.substr(0, entry.size() - 1)) : entry == name) return true;
    }
    return false;
}

const Interpreter* interpreterOf(std::string_view name) {
    for (const Interpreter& interpreter : kInterpreters)
        if (listHolds(interpreter.programs, name)) return &interpreter;
    return nullptr;
}

// Whether `word` names one of `names` (space-separated): "--eval" whole or
// cut short, "--eval=x"; a one-dash name ("-ex", "-command") whole, in any case.
bool namesOne(std::string_view names, std::string_view word) {
    const std::string lowered = asciiLowercased(word.substr(0, word.find('=')));
    for (size_t start = 0; start < names.size();) {
        const size_t end = std::min(names.find(' ', start), names.size());
        const std::string_view name = names.substr(start, end - start);
        start = end + 1;
        if (name.starts_with("--") ? abbreviates(word, name.substr(2)) : lowered == name) return true;
    }
    return false;
}

// The programs' code and operands, read as the interpreter reads its words.
struct GivenWords {
    std::vector<std::string> code;
    std::vector<std::string> operands;
    bool fromFile = false;
};

GivenWords givenWords(const std::vector<std::string>& words, size_t program, const Interpreter& interpreter) {
    GivenWords given;
    // A client's options may follow its operands; a script's words are the script's own.
    const bool everyWord = interpreter.language == Language::escapes;
    for (size_t i = program + 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        auto value = [&](size_t from) { return from < word.size() ? word.substr(from) : i + 1 < words.size() ? words[++i] : ""; };
        if (word == "--") {
            if (!everyWord) break;
            continue;
        }
        if (interpreter.language == Language::editor && word.size() > 1 && word[0] == '+') {
            given.code.push_back(word.substr(1));
            continue;
        }
        if (word.size() < 2 || word[0] != '-') {
            given.operands.push_back(word);
            if (!everyWord) {
                // "deno eval CODE", and what follows a script is the script's own.
                if (given.operands.size() == 1 && word == interpreter.codeCommand && i + 1 < words.size())
                    given.code.push_back(words[i + 1]);
                break;
            }
            continue;
        }
        const size_t equals = word.find('=');
        if (namesOne(interpreter.codeNames, word)) {
            given.code.push_back(equals != std::string::npos ? word.substr(equals + 1) : value(word.size()));
            continue;
        }
        if (word.starts_with("--")) {
            if (equals == std::string::npos && namesOne(interpreter.valueNames, word)) value(word.size());
            continue;
        }
        for (size_t j = 1; j < word.size(); ++j) {
            const char letter = word[j];
            if (interpreter.codeLetters.find(letter) != std::string_view::npos) {
                given.code.push_back(value(j + 1));
                break;
            }
            if (interpreter.valueLetters.find(letter) != std::string_view::npos) {
                if (letter == interpreter.fileLetter) given.fromFile = true;
                value(j + 1);
                break;
            }
        }
    }
    if (interpreter.operands == Operands::first && given.code.empty() && !given.fromFile && !given.operands.empty())
        given.code.push_back(given.operands.front());
    if (interpreter.operands == Operands::afterFirst && given.operands.size() > 1)
        given.code.insert(given.code.end(), given.operands.begin() + 1, given.operands.end());
    return given;
}

// Code of another language that plainly only prints: "print(1)" is harmless,
// "import os…" is not.
bool isPlainlyHarmlessCode(std::string_view code) {
    static constexpr std::array<std::string_view, 12> kNames{
        "print", "console", "log", "puts", "p", "say", "sys", "version", "version_info", "process", "versions", "JSON"};
    for (size_t i = 0; i < code.size();) {
        const char ch = code[i];
        if (ch == '\'' || ch == '"') {  // a string literal, without escapes or interpolation
            const size_t close = code.find(ch, i + 1);
            if (close == std::string_view::npos) return false;
            const std::string_view literal = code.substr(i + 1, close - i - 1);
            if (literal.find_first_of("\\$#{`") != std::string_view::npos) return false;
            i = close + 1;
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_') {
            size_t end = i;
            while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) ++end;
            if (std::find(kNames.begin(), kNames.end(), code.substr(i, end - i)) == kNames.end()) return false;
            i = end;
        } else if (std::string_view("0123456789 \n()[].,;:+-*/").find(ch) != std::string_view::npos) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// awk runs commands through system(), pipes ("print | cmd", "cmd | getline")
// and writes files with print's redirections.
bool awkMayRun(std::string_view code) {
    if (code.find("system") != std::string_view::npos) return true;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '|') {
            if (i + 1 < code.size() && code[i + 1] == '|') {
                ++i;
                continue;
            }
            return true;
        }
        if (code[i] != '>' || (i + 1 < code.size() && code[i + 1] == '=')) continue;
        const size_t statement = code.find_last_of(";{}\n", i);
        const std::string_view before = code.substr(statement == std::string_view::npos ? 0 : statement + 1, i);
        if (before.find("print") != std::string_view::npos) return true;
    }
    return false;
}

// sed runs a command with "e" (and the "e" flag of "s"), and writes files
// with "w", "W" and the "w" flag: "1e", "s/x/y/e", "w out".
bool sedMayRun(std::string_view script) {
    for (size_t start = 0; start <= script.size();) {
        const size_t end = std::min(script.find_first_of(";\n", start), script.size());
        std::string_view command = script.substr(start, end - start);
        start = end + 1;
        auto skipSpaces = [&] { command.remove_prefix(std::min(command.find_first_not_of(" \t{"), command.size())); };
        auto skipAddress = [&] {
            if (command.starts_with('/') || command.starts_with('\\')) {
                const char delimiter = command.starts_with('\\') && command.size() > 1 ? command[1] : '/';
                size_t at = command.starts_with('\\') ? 2 : 1;
                while (at < command.size() && command[at] != delimiter) at += command[at] == '\\' ? 2 : 1;
                command.remove_prefix(std::min(at + 1, command.size()));
                command.remove_prefix(std::min(command.find_first_not_of("IM"), command.size()));
            } else {
                command.remove_prefix(std::min(command.find_first_not_of("0123456789$~+"), command.size()));
            }
        };
        skipSpaces();
        skipAddress();
        if (command.starts_with(',')) {
            command.remove_prefix(1);
            skipAddress();
        }
        skipSpaces();
        if (command.starts_with('!')) command.remove_prefix(1);
        skipSpaces();
        if (command.empty()) continue;
        const char name = command.front();
        if (name == 'e' || name == 'w' || name == 'W') return true;
        if (name != 's' || command.size() < 2) continue;
        const char delimiter = command[1];
        size_t at = 2;
        for (int parts = 0; parts < 2 && at < command.size(); ++at) {
            if (command[at] == '\\') ++at;
            else if (command[at] == delimiter) ++parts;
        }
        const std::string_view flags = command.substr(std::min(at, command.size()));
        if (flags.find_first_of("ew") != std::string_view::npos) return true;
    }
    return false;
}

// Whether a line of a client's commands starts with one that reaches the shell.
bool escapesToShell(std::string_view code, std::string_view escapes) {
    for (size_t start = 0; start <= code.size();) {
        const size_t end = std::min(code.find('\n', start), code.size());
        std::string line = asciiLowercased(code.substr(start, end - start));
        start = end + 1;
        line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
        for (size_t from = 0; from < escapes.size();) {
            const size_t to = std::min(escapes.find(',', from), escapes.size());
            if (line.starts_with(escapes.substr(from, to - from))) return true;
            from = to + 1;
        }
    }
    return false;
}

bool mayDoHarm(const Interpreter& interpreter, std::string_view code) {
    switch (interpreter.language) {
        case Language::general: return !isPlainlyHarmlessCode(code);
        case Language::awk: return awkMayRun(code);
        case Language::sed: return sedMayRun(code);
        case Language::editor: return true;
        case Language::escapes: return escapesToShell(code, interpreter.escapes);
    }
    return true;
}

}  // namespace

bool runsGivenCode(std::string_view name) { return interpreterOf(name) != nullptr; }

bool isLanguageInterpreter(std::string_view name) {
    const Interpreter* interpreter = interpreterOf(name);
    return interpreter && interpreter->language == Language::general;
}

std::optional<std::string> harmfulGivenCode(std::string_view name, const std::vector<std::string>& words,
                                            size_t program) {
    const Interpreter* interpreter = interpreterOf(name);
    if (!interpreter || program >= words.size()) return std::nullopt;
    for (const std::string& code : givenWords(words, program, *interpreter).code)
        if (mayDoHarm(*interpreter, code)) return code;
    return std::nullopt;
}

bool harmfulCodeOnInput(std::string_view name, const std::vector<std::string>& inputTexts, bool readsProgram) {
    const Interpreter* interpreter = interpreterOf(name);
    if (!interpreter || inputTexts.empty()) return false;
    const bool readsInput = interpreter->language == Language::escapes ||
                            (interpreter->language == Language::general && readsProgram);
    return readsInput && std::any_of(inputTexts.begin(), inputTexts.end(),
                                     [&](const std::string& text) { return mayDoHarm(*interpreter, text); });
}

}  // namespace quillaro
