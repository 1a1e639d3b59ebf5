#include "core/gating/shell_aliases.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>

#include "core/base/shell_words.h"
#include "core/base/text.h"
#include "core/gating/environment_risk.h"
#include "core/gating/program_user_files.h"
#include "core/gating/setting_command.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// How far sourced files are followed, how many files are read at most, how
// deep aliases are followed, and over how many lines one statement is read.
constexpr int kMaxSourceDepth = 4;
constexpr int kMaxFiles = 32;
constexpr int kMaxAliasDepth = 8;
constexpr int kMaxStatementLines = 64;

// Words before a command's program that the shell reads itself.
bool isKeyword(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kKeywords{"if",   "then", "else",    "elif",    "do",  "while",
                                                                "until", "!",   "{",       "time",    "builtin", "command"};
    return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a line may hold a definition or a sourced file, read as the shell
// reads it; any other line is passed over unread.
bool mayMatter(std::string_view line) {
    for (std::string_view word : {"alias", "abbr", "autoload", "source", ". "})
        if (line.find(word) != std::string_view::npos) return true;
    return false;
}

// Whether `text` defines a function `name`: "name() {", "name () {",
// "function name" (bash, zsh, fish).
bool definesFunction(std::string_view text, std::string_view name) {
    constexpr std::string_view kKeyword = "function";
    // Whether a command starts at `position`, past blanks.
    const auto startsCommand = [&](size_t position) {
        while (position > 0 && isBlank(text[position - 1])) --position;
        return position == 0 || std::string_view("\n;&|{(").find(text[position - 1]) != std::string_view::npos;
    };
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (end < text.size() && std::string_view(" \t\n({").find(text[end]) == std::string_view::npos) continue;
        size_t before = at;
        while (before > 0 && isBlank(text[before - 1])) --before;
        if (before < at && before >= kKeyword.size() && text.substr(before - kKeyword.size(), kKeyword.size()) == kKeyword &&
            startsCommand(before - kKeyword.size()))
            return true;
        std::string_view rest = text.substr(end);
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        if (startsCommand(at) && rest.starts_with('(')) {
            rest.remove_prefix(1);
            rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
            if (rest.starts_with(')')) return true;
        }
    }
    return false;
}

// The words from `from` on, as one text.
std::string wordsFrom(const std::vector<std::string>& words, size_t from) {
    return joined(std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(from), words.end()), " ");
}

// The definitions of the user's interactive shell: its start-up files and
// the files of the home folder they source.
class ShellDefinitions {
public:
    ShellDefinitions(const AgentEnvironment& environment, const fs::path& home, const WorkArea& area, FileReads& reads)
        : environment_(environment), home_(home), area_(area), reads_(reads) {
        fish_ = shellName(environment) == "fish";
        for (const fs::path& file : shellStartupFiles(environment, home)) read(file, 0, true);
    }

    bool unread() const { return unread_; }
    const std::vector<std::string>* aliases(const std::string& name) const {
        const auto found = aliases_.find(name);
        return found == aliases_.end() ? nullptr : &found->second;
    }
    bool isGlobalAlias(const std::string& word) const { return globals_.contains(word); }

    bool definesFunction(const std::string& name) const {
        if (functions_.contains(name)) return true;
        if (std::any_of(texts_.begin(), texts_.end(), [&](std::string_view text) { return quillaro::definesFunction(text, name); }))
            return true;
        if (!fish_) return false;
        // fish loads a function from its own file the first time it is run.
        struct stat st{};
        return ::lstat((configHomeOf(environment_, home_) / "fish/functions" / (name + ".fish")).c_str(), &st) == 0;
    }

private:
    void read(const fs::path& file, int depth, bool startup) {
        if (++files_ > kMaxFiles) return;
        const auto& text = reads_.text(file);
        if (!text) {
            // A sourced file the shell cannot read either, or too large to follow.
            if (startup && text.error().code != ENOENT) unread_ = true;
            return;
        }
        texts_.push_back(*text);
        scan(*text, depth);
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
            for (const ShellCommand& command : script.commands) statement(command, depth);
            start = stop + 1;
        }
    }

    void statement(const ShellCommand& command, int depth) {
        auto first = command.words.begin();
        while (first != command.words.end() && isKeyword(first->text)) ++first;
        if (first == command.words.end()) return;
        std::vector<std::string> words;
        for (auto word = first; word != command.words.end(); ++word) words.push_back(word->text);
        if (words[0] == "alias") {
            aliasDefinitions(words);
            // A value a variable or a command filled in as the alias was
            // defined: the text the shell keeps, and reads again, is not known.
            for (auto word = first + 1; word != command.words.end(); ++word)
                if (word->expands) functions_.insert(word->text.substr(0, word->text.find('=')));
        } else if (words[0] == "abbr" && fish_) {
            abbreviation(words);
        } else if (words[0] == "autoload") {
            for (size_t i = 1; i < words.size(); ++i)
                if (!words[i].starts_with('-') && !words[i].starts_with('+')) functions_.insert(words[i]);
        } else if ((words[0] == "." || words[0] == "source") && words.size() > 1) {
            sourced(words[1], depth);
        }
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
            const std::string name = word.substr(0, equals);
            if (global) globals_.insert(name);
            else aliases_[name].push_back(word.substr(equals + 1));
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

    // Followed when it names a file of the home folder by a path the judge
    // can expand; the system's own files define no aliases of a user's. One
    // the agent may write is doubt.
    void sourced(const std::string& word, int depth) {
        if (depth >= kMaxSourceDepth) return;
        const auto expanded = settingCommands(word, [&](std::string_view name) { return knownValue(environment_, name); });
        if (!expanded || expanded->size() != 1 || expanded->front().size() != 1) return;
        const fs::path file = fs::path(expanded->front().front()).lexically_normal();
        if (!file.is_absolute() || (!isInside(file, home_) && !area_.holds(file))) return;
        // The shell sources nothing where there is no file.
        if (const auto& text = reads_.text(file); !text && text.error().code == ENOENT) return;
        if (area_.mayLeadInside(file.string())) {
            unread_ = true;
            return;
        }
        read(file, depth + 1, false);
    }

    const AgentEnvironment& environment_;
    fs::path home_;
    const WorkArea& area_;
    FileReads& reads_;
    bool fish_ = false;
    bool unread_ = false;
    int files_ = 0;
    std::vector<std::string_view> texts_;
    std::map<std::string, std::vector<std::string>> aliases_;
    std::set<std::string> globals_;
    // Functions, and other names the shell runs as the judge cannot read.
    std::set<std::string> functions_;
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
                                                                        const WorkArea& area, FileReads& reads) {
    const auto home = environmentValue(environment, "HOME");
    if (words.empty() || !home || !fs::path(*home).is_absolute()) return Replacements{};
    const ShellDefinitions definitions(environment, fs::path(*home), area, reads);
    if (definitions.unread()) return std::nullopt;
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
