#include "core/gating/shell_aliases.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <initializer_list>
#include <map>
#include <set>

#include "core/base/shell_words.h"
#include "core/base/text.h"
#include "core/gating/environment_risk.h"
#include "core/gating/program_user_files.h"
#include "core/gating/setting_command.h"
#include "core/gating/startup_variables.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// How far sourced files are followed, how many files are read at most, how
// deep aliases are followed, and over how many lines one statement is read.
constexpr int kMaxSourceDepth = 4;
constexpr size_t kMaxFiles = 64;
constexpr int kMaxAliasDepth = 8;
constexpr int kMaxStatementLines = 64;

// Words before a command's program that the shell reads itself.
bool isKeyword(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kKeywords{"if",   "then", "else",    "elif",    "do",  "while",
                                                                "until", "!",   "{",       "time",    "builtin", "command"};
    return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a line may hold a definition, a sourced file, a variable or a
// loop, read as the shell reads it; any other line is passed over unread.
bool mayMatter(std::string_view line) {
    for (std::string_view word : {"alias", "abbr", "autoload", "source", ". ", ".\t", "=", "for", "eval", "set ", "printf",
                                  "read", "mapfile", "zsh-defer", "if", "fi", "case", "esac"})
        if (line.find(word) != std::string_view::npos) return true;
    return false;
}

// "NAME[KEY]=VALUE": the key and the value.
std::optional<std::pair<std::string, std::string>> arrayElement(std::string_view word) {
    const size_t open = word.find('[');
    const size_t close = word.find("]=");
    if (open == std::string_view::npos || open == 0 || close == std::string_view::npos || close < open + 2 ||
        !isAssignment(std::string(word.substr(0, open)) + "="))
        return std::nullopt;
    return std::pair{std::string(word.substr(open + 1, close - open - 1)), std::string(word.substr(close + 2))};
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char fromHex(std::string_view two) { return static_cast<char>(std::stoi(std::string(two), nullptr, 16)); }

// A name or a value as fish keeps it in fish_variables: a name's bytes other
// than letters and digits as "_XX_", a value's as "\xXX" or a backslash
// before the character. Absent when cut short.
std::optional<std::string> fishUnescaped(std::string_view text, bool name) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (name && c == '_' && i + 3 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]) &&
            text[i + 3] == '_') {
            out += fromHex(text.substr(i + 1, 2));
            i += 3;
        } else if (!name && c == '\\') {
            if (++i >= text.size()) return std::nullopt;
            if (text[i] != 'x') {
                out += text[i];
                continue;
            }
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return std::nullopt;
            out += fromHex(text.substr(i + 1, 2));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool isFunctionNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-.:+@%,").find(c) != std::string_view::npos;
}

// Whether `text` defines a function `name`: "name() {", "name () {",
// "function name" (bash, zsh, fish), and zsh's names given together
// ("function ls grep {", "ls grep () {").
bool definesFunction(std::string_view text, std::string_view name) {
    constexpr std::string_view kKeyword = "function";
    const auto isBoundary = [&](size_t position) {
        return position >= text.size() || std::string_view(" \t\n;&|{()").find(text[position]) != std::string_view::npos;
    };
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (!isBoundary(end) || (at > 0 && !isBoundary(at - 1))) continue;
        // Back over the names before it, to where the command starts.
        size_t start = at;
        bool keyword = false;
        for (;;) {
            size_t blank = start;
            while (blank > 0 && isBlank(text[blank - 1])) --blank;
            if (blank == 0 || std::string_view("\n;&|{(").find(text[blank - 1]) != std::string_view::npos) break;
            size_t word = blank;
            while (word > 0 && isFunctionNameChar(text[word - 1])) --word;
            if (word == blank || blank == start || (word > 0 && !isBlank(text[word - 1]) &&
                                                    std::string_view("\n;&|{(").find(text[word - 1]) == std::string_view::npos)) {
                start = std::string_view::npos;
                break;
            }
            start = word;
            // The keyword, where a command starts, defines every name after it.
            if (text.substr(word, blank - word) == kKeyword) {
                size_t before = word;
                while (before > 0 && isBlank(text[before - 1])) --before;
                keyword = before == 0 || std::string_view("\n;&|{(").find(text[before - 1]) != std::string_view::npos;
                if (!keyword) start = std::string_view::npos;
                break;
            }
        }
        if (start == std::string_view::npos) continue;
        if (keyword) return true;
        // Forward over the names after it, to "()".
        size_t after = end;
        for (;;) {
            while (after < text.size() && isBlank(text[after])) ++after;
            const size_t word = after;
            while (after < text.size() && isFunctionNameChar(text[after])) ++after;
            if (after == word) break;
        }
        std::string_view rest = text.substr(after);
        if (rest.starts_with('(')) {
            rest.remove_prefix(1);
            rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
            if (rest.starts_with(')')) return true;
        }
    }
    return false;
}

// Brace expansion of a word ("{grep,egrep}=rg"), one pair of braces deep;
// absent for one this reading does not follow.
std::optional<std::vector<std::string>> braceExpanded(const std::string& word) {
    const size_t open = word.find('{');
    if (open == std::string::npos) return std::vector<std::string>{word};
    const size_t close = word.find('}', open);
    if (close == std::string::npos || word.find('{', open + 1) < close || word.find_first_of("{}", close + 1) != std::string::npos)
        return std::nullopt;
    const std::string inside = word.substr(open + 1, close - open - 1);
    if (inside.find(',') == std::string::npos) return std::vector<std::string>{word};
    std::vector<std::string> words;
    everyPiece(inside, ",", [&](std::string_view piece) {
        words.push_back(word.substr(0, open) + std::string(piece) + word.substr(close + 1));
        return true;
    });
    return words;
}

// The words from `from` on, as one text.
std::string wordsFrom(const std::vector<std::string>& words, size_t from) {
    return joined(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(from), words.end()), " ");
}

// The definitions of the user's interactive shell: its start-up files, the
// files of the home folder they source (one by one, in a loop over a
// folder, by a variable they set), what oh-my-zsh sources from its custom
// folder, and fish's universal abbreviations.
class ShellDefinitions {
public:
    ShellDefinitions(const AgentEnvironment& environment, const fs::path& home, const WorkArea& area, FileReads& reads)
        : environment_(environment),
          home_(home),
          area_(area),
          reads_(reads),
          fish_(shellName(environment) == "fish"),
          zsh_(shellName(environment) == "zsh"),
          variables_(environment, zsh_) {
        const std::vector<fs::path> files = shellStartupFiles(environment, home);
        if (zsh_ && !files.empty()) zshStartup(files.front());
        else for (const fs::path& file : files) read(file, 0);
        if (fish_) universalAbbreviations(configHomeOf(environment, home) / "fish/fish_variables");
    }

    bool unread() const { return unread_; }
    const std::vector<std::string>* aliases(const std::string& name) const {
        const auto found = aliases_.find(name);
        return found == aliases_.end() ? nullptr : &found->second;
    }
    bool isGlobalAlias(const std::string& word) const { return globals_.contains(word); }
    // The hooks of a tool's start-up code ("eval "$(direnv hook bash)"", "mise activate zsh").
    PromptHooks hooks() const {
        return {.direnv = produced_.contains("direnv") && produced_.contains("hook"),
                .mise = produced_.contains("mise") && produced_.contains("activate")};
    }

    bool definesFunction(const std::string& name) const {
        if (functions_.contains(name) || produced_.contains(name)) return true;
        if (std::any_of(texts_.begin(), texts_.end(), [&](std::string_view text) { return quillaro::definesFunction(text, name); }))
            return true;
        if (!fish_) return false;
        // fish loads a function from its own file the first time it is run,
        // from the folders fish_function_path lists.
        std::vector<std::string> folders{(configHomeOf(environment_, home_) / "fish/functions").string()};
        if (const StartupExpansion* path = variables_.setByFiles("fish_function_path")) {
            if (path->kind != StartupExpansion::Kind::known) return true;
            folders.insert(folders.end(), path->values.begin(), path->values.end());
        }
        struct stat st{};
        return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
            return ::lstat((fs::path(folder) / (name + ".fish")).c_str(), &st) == 0;
        });
    }

private:
    // zsh reads ~/.zshenv, then its other files from ZDOTDIR, which that
    // file may set (the XDG layout: "ZDOTDIR=$HOME/.config/zsh").
    void zshStartup(const fs::path& zshenv) {
        read(zshenv, 0);
        const StartupExpansion dotdir = variables_.expand(ShellWord{"${ZDOTDIR:-$HOME}", false, true, {}});
        if (dotdir.kind != StartupExpansion::Kind::known || dotdir.values.size() != 1 ||
            !fs::path(dotdir.values.front()).is_absolute()) {
            unread_ = true;
            return;
        }
        for (const char* name : {".zshenv", ".zprofile", ".zshrc", ".zlogin", ".zlogout"})
            read(fs::path(dotdir.values.front()) / name, 0);
    }

    void read(const fs::path& file, int depth) {
        // Each file once: a second source of it defines nothing new.
        if (!read_.insert(file).second) return;
        if (read_.size() > kMaxFiles) {
            unread_ = true;
            return;
        }
        const auto& text = reads_.text(file);
        if (!text) {
            // A file the shell cannot read either defines nothing; one too
            // large to follow could define anything.
            if (text.error().code != ENOENT && text.error().code != EACCES && text.error().code != EISDIR) unread_ = true;
            return;
        }
        texts_.push_back(*text);
        const std::string outer = variables_.file();
        variables_.setFile(file.string());
        scan(*text, depth);
        variables_.setFile(outer);
    }

    // Each line that may matter, with the next ones while a quote or a
    // here-document leaves the statement open.
    void scan(std::string_view text, int depth) {
        for (size_t start = 0; start < text.size();) {
            size_t stop = std::min(text.find('\n', start), text.size());
            if (!mayMatter(text.substr(start, stop - start))) {
                start = stop + 1;
                continue;
            }
            ShellScript script = readShellScript(text.substr(start, stop - start));
            for (int lines = 1; !script.complete && stop < text.size() && lines < kMaxStatementLines; ++lines) {
                stop = std::min(text.find('\n', stop + 1), text.size());
                script = readShellScript(text.substr(start, stop - start));
            }
            const ShellCommand* feeding = nullptr;
            for (auto command = script.commands.cbegin(); command != script.commands.cend(); ++command) {
                branches(*command);
                if (zsh_ && zshLoop(command, script.commands.cend())) continue;
                statement(*command, depth, feeding);
                feeding = command->pipesOn ? &*command : nullptr;
            }
            start = stop + 1;
        }
    }

    // How deep in "if" and "case" the files are: a value given there may or
    // may not be the one the shell keeps.
    void branches(const ShellCommand& command) {
        for (const ShellWord& word : command.words) {
            if (word.text == "if" || word.text == "case") ++conditionals_;
            else if ((word.text == "fi" || word.text == "esac") && conditionals_ > 0) --conditionals_;
            else if (!isKeyword(word.text)) break;
        }
        variables_.setConditional(conditionals_ > 0);
    }

    // zsh's "for a b (w1 w2 …); do": the reader gives the list as the
    // commands inside the parentheses, up to "do". Whether `command` starts one.
    bool zshLoop(std::vector<ShellCommand>::const_iterator& command, std::vector<ShellCommand>::const_iterator end) {
        const std::vector<ShellWord>& words = command->words;
        if (words.size() < 2 || words[0].text != "for" || std::any_of(words.begin() + 1, words.end(), [](const ShellWord& word) {
                return word.text == "in" || !isAssignment(word.text + "=");
            }))
            return false;
        std::vector<std::string> names;
        for (auto word = words.begin() + 1; word != words.end(); ++word) names.push_back(word->text);
        std::vector<ShellWord> list;
        auto next = std::next(command);
        for (; next != end && (next->words.empty() || next->words[0].text != "do"); ++next) {
            for (const ShellWord& word : next->words) {
                // A pattern's qualifier ("*.zsh(N)") reads as a list of its own.
                if (!list.empty() && list.back().hasPattern &&
                    word.text.find_first_not_of("ND.-@^/*") == std::string::npos) {
                    list.back().text += "(" + word.text + ")";
                    continue;
                }
                list.push_back(word);
            }
        }
        if (list.empty()) return false;
        if (next == end) {
            for (const std::string& name : names) variables_.loopWithoutList(name);
        } else {
            variables_.loop(names, list);
        }
        command = std::prev(next);
        return true;
    }

    // One command; `feeding` the one whose output is piped into it.
    void statement(const ShellCommand& command, int depth, const ShellCommand* feeding) {
        auto first = command.words.begin();
        while (first != command.words.end() && isKeyword(first->text)) ++first;
        // zsh-defer runs its command later, before the agent's line is read.
        if (first != command.words.end() && first->text == "zsh-defer") {
            for (++first; first != command.words.end() && first->text.starts_with('-'); ++first) {
                if (first->text.find('c') == std::string::npos) continue;
                if (std::next(first) != command.words.end()) evaluated({*std::next(first)}, depth);
                return;
            }
        }
        // Assignments before a command are that command's alone.
        const auto assigned = first;
        while (first != command.words.end() && (isAssignment(first->text) || arrayElement(first->text))) ++first;
        if (first == command.words.end()) {
            assignments({assigned, first});
            return;
        }
        const std::vector<ShellWord> rest(first, command.words.end());
        std::vector<std::string> words;
        for (const ShellWord& word : rest) words.push_back(word.text);
        if (words[0] == "alias") {
            aliasDefinitions(words);
            // A value a variable or a command filled in as the alias was
            // defined: the text the shell keeps, and reads again, is not
            // known. A name a variable gives ("alias $c=rg" in a loop)
            // defines the alias for each of its values.
            for (auto word = rest.begin() + 1; word != rest.end(); ++word) {
                // "alias NAME" alone prints it.
                if (!word->expands || word->text.find('=') == std::string::npos) continue;
                const size_t equals = word->text.find('=');
                const std::string name = word->text.substr(0, equals);
                if (word->text.find_first_of("$`", equals) != std::string::npos ||
                    name.find_first_of("$`") == std::string::npos) {
                    unknownDefinitions(name);
                    continue;
                }
                const StartupExpansion names = variables_.expand(ShellWord{name, false, true, {}});
                if (names.kind == StartupExpansion::Kind::known)
                    for (const std::string& each : names.values) aliases_[each].push_back(word->text.substr(equals + 1));
                else if (names.kind != StartupExpansion::Kind::parameter)
                    unread_ = true;
            }
        } else if (words[0] == "abbr" && fish_) {
            abbreviation(words);
        } else if (words[0] == "autoload") {
            for (size_t i = 1; i < words.size(); ++i)
                if (!words[i].starts_with('-') && !words[i].starts_with('+')) autoloaded(rest[i]);
        } else if (isOneOf(words[0], {"export", "declare", "typeset", "local", "readonly"})) {
            assignments({rest.begin() + 1, rest.end()});
        } else if (words[0] == "set" && fish_) {
            variables_.fishSet(rest);
        } else if (words[0] == "printf") {
            variables_.printed(rest);
        } else if (isOneOf(words[0], {"read", "mapfile", "readarray"})) {
            // Variables a form this reading does not follow sets.
            for (size_t i = 1; i < words.size(); ++i)
                if (!words[i].starts_with('-')) variables_.unknownValue(words[i]);
        } else if (words[0] == "for" && words.size() > 1) {
            if (words.size() > 2 && words[2] == "in") variables_.loop({words[1]}, {rest.begin() + 3, rest.end()});
            else variables_.loopWithoutList(words[1]);
        } else if (words[0] == "eval") {
            evaluated({rest.begin() + 1, rest.end()}, depth);
        } else if (words[0] == "." || words[0] == "source") {
            // fish's "fzf --fish | source" runs what the program prints.
            if (rest.size() > 1) sourced(rest[1], depth);
            else if (feeding) printedBy(variables_.substitution(ShellScript{{*feeding}, true, false, false, {}, {}}), depth);
        }
    }

    // A name whose definition is not known: a value filled in as it was
    // defined, or a name a variable gives ("alias $c=rg" in a loop). One
    // this reading cannot expand could be any name.
    void unknownDefinitions(const std::string& spelled) {
        if (spelled.find_first_of("$`") == std::string::npos) {
            functions_.insert(spelled);
            return;
        }
        // A function's argument ("alias "$1"=…" in a function) defines nothing as the shell starts.
        const StartupExpansion names = variables_.expand(ShellWord{spelled, false, true, {}});
        if (names.kind == StartupExpansion::Kind::known) functions_.insert(names.values.begin(), names.values.end());
        else if (names.kind != StartupExpansion::Kind::parameter) unread_ = true;
    }

    // "autoload NAME" defines the function NAME; zsh's "autoload
    // ~/.zfunc/*(.:t)" one for each file the pattern matches.
    void autoloaded(const ShellWord& word) {
        if (word.text.find_first_of("/$`*?[(") == std::string::npos) {
            functions_.insert(word.text);
            return;
        }
        std::string pattern = word.text;
        if (pattern.ends_with(')') && pattern.rfind('(') != std::string::npos) pattern.resize(pattern.rfind('('));
        const StartupExpansion files = variables_.expand(ShellWord{pattern, true, word.expands, word.scripts}, true);
        if (files.kind != StartupExpansion::Kind::known) {
            unread_ = true;
            return;
        }
        for (const std::string& file : files.values) functions_.insert(fs::path(file).filename().string());
    }

    // "alias name=value…"; zsh's "-g" makes them global, "-s" suffix aliases
    // (a file name run as a command); fish also takes "alias name value".
    void aliasDefinitions(const std::vector<std::string>& words) {
        bool global = false;
        bool suffix = false;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word.starts_with('-') || word.starts_with('+')) {
                global = global || (word != "--" && word.find('g') != std::string::npos);
                suffix = suffix || (word != "--" && word.find('s') != std::string::npos);
                continue;
            }
            const size_t equals = word.find('=');
            if (equals == std::string::npos || equals == 0) {
                if (fish_ && i + 1 < words.size()) {
                    aliases_[word].push_back(wordsFrom(words, i + 1));
                    return;
                }
                continue;
            }
            if (suffix) continue;
            const auto expanded = braceExpanded(word);
            if (!expanded) {
                unread_ = true;
                continue;
            }
            for (const std::string& each : *expanded) {
                const std::string name = each.substr(0, each.find('='));
                if (global) globals_.insert(name);
                else aliases_[name].push_back(each.substr(each.find('=') + 1));
            }
        }
    }

    // fish's "abbr -a name expansion…": what is typed is expanded as a key
    // ends it. One that runs a function or matches a pattern is not read.
    void abbreviation(const std::vector<std::string>& words) {
        size_t i = 1;
        bool added = false;
        for (; i < words.size() && words[i].starts_with('-'); ++i) {
            const std::string& option = words[i];
            if (option == "-a" || option == "--add") added = true;
            else if (option == "-p" || option == "--position") ++i;
            else if (option != "-g" && option != "--global" && option != "-U" && option != "--universal") {
                if (i + 1 < words.size()) functions_.insert(words[i + 1]);
                return;
            }
        }
        if (i + 1 >= words.size() || (!added && i != 1)) return;
        aliases_[words[i]].push_back(wordsFrom(words, i + 1));
    }

    // Assignments alone: variables the files use later, and the shells'
    // arrays of aliases and functions ("BASH_ALIASES[grep]=rg", zsh's
    // "aliases[grep]=rg"), whose elements define them as alias and
    // function do.
    void assignments(const std::vector<ShellWord>& words) {
        variables_.assign(words);
        for (const ShellWord& word : words) {
            const std::string& text = word.text;
            if (!isAssignment(text) && !arrayElement(text)) continue;
            const std::string_view array = std::string_view(text).substr(0, text.find_first_of("[+="));
            if (!isOneOf(array, {"BASH_ALIASES", "aliases", "galiases", "functions"})) continue;
            const auto element = arrayElement(text);
            // The whole array set at once, or an element this reading does not follow.
            if (!element) {
                unread_ = true;
                continue;
            }
            const auto& [name, value] = *element;
            if (array == "galiases") globals_.insert(name);
            else if (array == "functions" || word.expands) unknownDefinitions(name);
            else aliases_[name].push_back(value);
        }
    }

    // "eval WORD…": the words joined, run as a script of the file's.
    void evaluated(const std::vector<ShellWord>& words, int depth) {
        std::string script;
        for (const ShellWord& word : words) {
            const StartupExpansion expanded = variables_.expand(word);
            switch (expanded.kind) {
                case StartupExpansion::Kind::output: printedBy(expanded, depth); return;
                case StartupExpansion::Kind::parameter: return;
                case StartupExpansion::Kind::unknown: unread_ = true; return;
                case StartupExpansion::Kind::known:
                    for (const std::string& value : expanded.values) script += value + " ";
            }
        }
        if (depth >= kMaxSourceDepth) {
            unread_ = true;
            return;
        }
        evaluatedTexts_.push_back(std::move(script));
        texts_.push_back(evaluatedTexts_.back());
        scan(evaluatedTexts_.back(), depth + 1);
    }

    // What a program prints and the shell runs ("eval "$(starship init
    // bash)"", "source <(fzf --bash)"): the user's tool defines names of its
    // own, unless its words name one ("thefuck --alias grep", "zoxide init
    // bash --cmd cd"). Those words are taken as names it may define. A file
    // printed whole ("eval "$(cat ~/.defs)"", "source <(cat ~/.defs)") is
    // read as sourced.
    void printedBy(const StartupExpansion& output, int depth) {
        produced_.insert(output.producers.begin(), output.producers.end());
        for (const std::string& file : output.printed) follow(file, depth);
    }

    // The file a "source" names: followed when the judge can name it; one
    // no one can name could define any name, and is doubt; a function's
    // argument runs nothing as the shell starts. A path a program prints
    // ("$DOTDIR/aliases.sh" with DOTDIR a program's output) is one no one
    // can name; a pipe to a program's output ("<(fzf --bash)") is its output.
    void sourced(const ShellWord& word, int depth) {
        const StartupExpansion expanded = variables_.expand(word);
        switch (expanded.kind) {
            case StartupExpansion::Kind::output:
                if (word.text.starts_with("<(") && word.scripts.size() == 1) printedBy(expanded, depth);
                else unread_ = true;
                return;
            case StartupExpansion::Kind::parameter: return;
            case StartupExpansion::Kind::unknown: unread_ = true; return;
            case StartupExpansion::Kind::known:
                for (const std::string& file : expanded.values) follow(file, depth);
        }
    }

    // Followed when it names a file of the home folder, or the work area's;
    // the system's own files define no aliases of a user's. One the agent
    // may write is doubt, and so is one relative to wherever the terminal
    // starts, or deeper than the reading follows.
    void follow(const std::string& name, int depth) {
        if (name.empty()) return;
        const fs::path file = fs::path(name).lexically_normal();
        if (!file.is_absolute() || depth >= kMaxSourceDepth) {
            unread_ = true;
            return;
        }
        const bool ohMyZsh = file.filename() == "oh-my-zsh.sh";
        if (!ohMyZsh && !isInside(file, home_) && !area_.holds(file)) return;
        // The shell sources nothing where there is no file.
        if (const auto& text = reads_.text(file); !text && text.error().code == ENOENT) return;
        if (area_.mayLeadInside(file.string())) {
            unread_ = true;
            return;
        }
        if (ohMyZsh) return ohMyZshCustom(file.parent_path(), depth);
        if (isPromptCache(file)) return;
        read(file, depth + 1);
    }

    // powerlevel10k's instant prompt and the state it dumps, which the
    // prompt writes into the cache folder from the user's own settings
    // ("p10k-instant-prompt-ada.zsh", "p10k-dump-ada.zsh"): its own
    // functions and variables alone, as oh-my-zsh's framework.
    bool isPromptCache(const fs::path& file) const {
        const auto cache = environmentValue(environment_, "XDG_CACHE_HOME");
        const std::string name = file.filename().string();
        return file.parent_path() == (cache && !cache->empty() ? fs::path(*cache) : home_ / ".cache") &&
               (name.starts_with("p10k-instant-prompt-") || name.starts_with("p10k-dump-")) && name.ends_with(".zsh");
    }

    // oh-my-zsh's framework and its lib, as it ships them, give the names of
    // reads display options alone; its users keep their aliases in its
    // custom folder (ZSH_CUSTOM, else "custom" beside it), whose files it
    // sources: every "*.zsh" there, its "lib", its plugins' and its themes;
    // and the plugins "plugins=(…)" names, of its own or the custom folder's.
    void ohMyZshCustom(const fs::path& folder, int depth) {
        const StartupExpansion custom = variables_.expand(ShellWord{"${ZSH_CUSTOM:-}", false, true, {}});
        if (custom.kind != StartupExpansion::Kind::known || custom.values.size() != 1) {
            unread_ = true;
            return;
        }
        const fs::path root = custom.values.front().empty() ? folder / "custom" : fs::path(custom.values.front());
        for (const char* pattern : {"*.zsh", "lib/*.zsh", "plugins/*/*.plugin.zsh", "*.zsh-theme", "themes/*.zsh-theme"}) {
            const StartupExpansion files = variables_.expand(ShellWord{(root / pattern).string(), true, false, {}}, true);
            if (files.kind != StartupExpansion::Kind::known) {
                unread_ = true;
                return;
            }
            for (const std::string& file : files.values) follow(file, depth);
        }
        // The plugins it ships define aliases too, global ones among them
        // (common-aliases' "alias -g L='| less'").
        const auto plugins = ohMyZshPlugins();
        if (!plugins) {
            unread_ = true;
            return;
        }
        for (const std::string& plugin : *plugins) follow((folder / "plugins" / plugin / (plugin + ".plugin.zsh")).string(), depth);
    }

    // The names of "plugins=(…)" (and "plugins+=(…)") as the files read so
    // far set them; absent for a list this reading does not follow.
    std::optional<std::vector<std::string>> ohMyZshPlugins() const {
        std::vector<std::string> plugins;
        for (std::string_view text : texts_) {
            for (size_t at = text.find("plugins"); at != std::string_view::npos; at = text.find("plugins", at + 1)) {
                if (at > 0 && std::string_view(" \t\n;").find(text[at - 1]) == std::string_view::npos) continue;
                std::string_view rest = text.substr(at + 7);
                const bool append = rest.starts_with("+=(");
                if (!append && !rest.starts_with("=(")) continue;
                rest.remove_prefix(append ? 3 : 2);
                const size_t close = rest.find(')');
                if (close == std::string_view::npos) return std::nullopt;
                if (!append) plugins.clear();
                bool read = true;
                everyPiece(rest.substr(0, close), "\n", [&](std::string_view line) {
                    line = line.substr(0, line.find('#'));
                    everyPiece(line, " ", [&](std::string_view name) {
                        while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
                        while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
                        if (name.empty()) return true;
                        read = read && name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") ==
                                           std::string_view::npos && name != "." && name != "..";
                        plugins.emplace_back(name);
                        return true;
                    });
                    return true;
                });
                if (!read) return std::nullopt;
            }
        }
        return plugins;
    }

    // fish 3's universal abbreviations ("abbr -a" before 3.6), kept in
    // fish_variables as "SETUVAR _fish_abbr_NAME:VALUE", escaped.
    void universalAbbreviations(const fs::path& file) {
        const auto& text = reads_.text(file);
        if (!text) {
            if (text.error().code != ENOENT) unread_ = true;
            return;
        }
        constexpr std::string_view kPrefix = "_fish_abbr_";
        everyPiece(*text, "\n", [&](std::string_view line) {
            if (!line.starts_with("SETUVAR ")) return true;
            line.remove_prefix(8);
            while (line.starts_with("--")) line.remove_prefix(std::min(line.find(' '), line.size() - 1) + 1);
            const size_t colon = line.find(':');
            if (!line.starts_with(kPrefix) || colon == std::string_view::npos) return true;
            const auto name = fishUnescaped(line.substr(kPrefix.size(), colon - kPrefix.size()), true);
            const auto value = fishUnescaped(line.substr(colon + 1), false);
            if (!name || !value) unread_ = true;
            else aliases_[*name].push_back(*value);
            return true;
        });
    }

    const AgentEnvironment& environment_;
    fs::path home_;
    const WorkArea& area_;
    FileReads& reads_;
    bool fish_ = false;
    bool zsh_ = false;
    StartupVariables variables_;
    bool unread_ = false;
    int conditionals_ = 0;
    std::set<fs::path> read_;
    std::vector<std::string_view> texts_;
    std::deque<std::string> evaluatedTexts_;
    std::map<std::string, std::vector<std::string>> aliases_;
    std::set<std::string> globals_;
    // Functions, and other names the shell runs as the judge cannot read.
    std::set<std::string> functions_;
    // The words of programs whose output the shell runs: names they may define.
    std::set<std::string> produced_;
};

using Replacements = std::vector<std::vector<std::string>>;

// The words that replace `word` (the first word of a command), each alias
// of it followed as the shell does: the first word of its value is an
// alias again unless it is one being expanded. Absent on doubt.
std::optional<Replacements> replacements(const std::string& word, const ShellDefinitions& definitions,
                                         const AgentEnvironment& environment, std::vector<std::string>& expanding) {
    // A word with a slash names a file, never an alias or a function.
    if (word.find('/') != std::string::npos) return Replacements{{word}};
    if (definitions.definesFunction(word)) return std::nullopt;
    const std::vector<std::string>* values = definitions.aliases(word);
    if (!values || std::find(expanding.begin(), expanding.end(), word) != expanding.end()) return Replacements{{word}};
    if (expanding.size() >= kMaxAliasDepth) return std::nullopt;
    expanding.push_back(word);
    Replacements all;
    for (const std::string& value : *values) {
        // A value ending in a blank has the next word expanded too.
        if (value.empty() || isBlank(value.back())) return std::nullopt;
        const auto commands =
            settingCommands(value, [&](std::string_view name) { return knownValue(environment, name); });
        if (!commands || commands->size() != 1) return std::nullopt;
        const std::vector<std::string>& words = commands->front();
        auto inner = replacements(words.front(), definitions, environment, expanding);
        if (!inner) return std::nullopt;
        for (std::vector<std::string>& start : *inner) {
            start.insert(start.end(), words.begin() + 1, words.end());
            all.push_back(std::move(start));
        }
    }
    expanding.pop_back();
    return all;
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> aliasReplacements(const std::vector<std::string>& words,
                                                                        const AgentEnvironment& environment,
                                                                        const WorkArea& area, FileReads& reads,
                                                                        PromptHooks& hooks) {
    const auto home = environmentValue(environment, "HOME");
    if (words.empty() || !home || !fs::path(*home).is_absolute()) return Replacements{};
    const ShellDefinitions definitions(environment, fs::path(*home), area, reads);
    if (definitions.unread()) return std::nullopt;
    hooks = definitions.hooks();
    if (std::any_of(words.begin(), words.end(), [&](const std::string& word) { return definitions.isGlobalAlias(word); }))
        return std::nullopt;
    std::vector<std::string> expanding;
    auto found = replacements(words.front(), definitions, environment, expanding);
    if (!found) return std::nullopt;
    // The word itself when no alias replaces it.
    if (found->size() == 1 && found->front() == std::vector<std::string>{words.front()}) return Replacements{};
    return found;
}

}  // namespace quillaro
