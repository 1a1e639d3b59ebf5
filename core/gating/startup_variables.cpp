#include "core/gating/startup_variables.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/gating/environment_risk.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using Kind = StartupExpansion::Kind;

// How many files one pattern may name, and how many words one expansion may
// become, before it counts as not followed.
constexpr size_t kMaxMatches = 64;

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool hasPattern(std::string_view text) { return text.find_first_of("*?[") != std::string_view::npos; }

StartupExpansion known(std::vector<std::string> values) { return {Kind::known, std::move(values), {}}; }
StartupExpansion of(Kind kind) { return {kind, {}, {}}; }

// The words of the commands a word's substitutions run.
std::vector<std::string> producersOf(const ShellWord& word) {
    std::vector<std::string> words;
    for (const ShellScript& script : word.scripts)
        for (const ShellCommand& command : script.commands)
            for (std::string& each : programWords(command.words)) words.push_back(std::move(each));
    return words;
}

// Every joining of one of `heads` with one of `tails`, in order.
std::vector<std::string> joinedEach(const std::vector<std::string>& heads, const std::vector<std::string>& tails) {
    std::vector<std::string> joined;
    for (const std::string& head : heads)
        for (const std::string& tail : tails) joined.push_back(head + tail);
    return joined;
}

// The files `pattern` (absolute) matches, step by step, in the shell's order.
void matchSteps(const fs::path& folder, std::vector<fs::path>::const_iterator step,
                std::vector<fs::path>::const_iterator end, std::vector<std::string>& found) {
    if (step == end) {
        found.push_back(folder.string());
        return;
    }
    const std::string name = step->string();
    if (!hasPattern(name)) {
        std::error_code error;
        if (std::next(step) == end ? fs::symlink_status(folder / name, error).type() != fs::file_type::not_found
                                   : fs::is_directory(folder / name, error))
            matchSteps(folder / name, std::next(step), end, found);
        return;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        if (::fnmatch(name.c_str(), candidate.c_str(), FNM_PERIOD) == 0) names.push_back(candidate);
        if (names.size() > kMaxMatches) break;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& match : names) {
        if (std::next(step) != end && !fs::is_directory(folder / match, error)) continue;
        matchSteps(folder / match, std::next(step), end, found);
    }
}

// A pattern's files; absent when there are too many to follow.
std::optional<std::vector<std::string>> globbed(std::string_view text) {
    // zsh's glob qualifiers; "N" matches nothing rather than the pattern.
    bool nullGlob = false;
    std::string pattern(text);
    if (pattern.ends_with(')')) {
        const size_t open = pattern.rfind('(');
        if (open != std::string::npos &&
            pattern.find_first_not_of("ND.-@^/*", open + 1) == pattern.size() - 1) {
            nullGlob = pattern.find('N', open) != std::string::npos;
            pattern.resize(open);
        }
    }
    const fs::path path = fs::path(pattern).lexically_normal();
    if (!hasPattern(pattern) || !path.is_absolute()) return std::vector<std::string>{pattern};
    const std::vector<fs::path> steps(std::next(path.begin()), path.end());
    std::vector<std::string> found;
    matchSteps(path.root_path(), steps.begin(), steps.end(), found);
    if (found.size() > kMaxMatches) return std::nullopt;
    if (found.empty() && !nullGlob) found.push_back(pattern);
    return found;
}

}  // namespace

std::vector<std::string> programWords(const std::vector<ShellWord>& words) {
    std::vector<std::string> all;
    for (const ShellWord& word : words) {
        all.push_back(word.text);
        all.emplace_back(baseName(word.text));
        for (std::string& nested : producersOf(word)) all.push_back(std::move(nested));
    }
    return all;
}

bool isAssignment(std::string_view word) {
    if (word.empty() || !isNameStart(word[0])) return false;
    size_t at = 1;
    while (at < word.size() && isNameChar(word[at])) ++at;
    return word.substr(at).starts_with('=') || word.substr(at).starts_with("+=");
}

StartupExpansion StartupVariables::valueOf(std::string_view name) const {
    if (const auto found = set_.find(name); found != set_.end()) return found->second;
    const auto value = knownValue(environment_, name);
    return value ? known({*value}) : of(Kind::unknown);
}

StartupExpansion StartupVariables::expand(const ShellWord& word, bool globbedWord) const {
    StartupExpansion expanded = expandText(word.text, word);
    if (expanded.kind != Kind::known || !globbedWord) return expanded;
    std::vector<std::string> files;
    for (const std::string& value : expanded.values) {
        const auto matches = globbed(value);
        if (!matches) return of(Kind::unknown);
        files.insert(files.end(), matches->begin(), matches->end());
    }
    return known(std::move(files));
}

StartupExpansion StartupVariables::expandText(std::string_view text, const ShellWord& word) const {
    std::vector<std::string> partial{""};
    size_t at = 0;
    // "~" where a word (or an assignment's value) starts: the home folder.
    if (text.starts_with('~') && (text.size() == 1 || text[1] == '/')) {
        const StartupExpansion home = valueOf("HOME");
        if (home.kind != Kind::known) return home;
        partial = home.values;
        at = 1;
    }
    while (at < text.size()) {
        const char c = text[at];
        if (c == '`' || text.substr(at).starts_with("$(") || text.substr(at).starts_with("<(")) {
            return {Kind::output, {}, producersOf(word)};
        }
        if (c != '$' || at + 1 >= text.size()) {
            for (std::string& each : partial) each += c;
            ++at;
            continue;
        }
        ++at;
        const bool braced = text[at] == '{';
        if (braced) ++at;
        if (at < text.size() && !isNameStart(text[at])) {
            // "$1", "$@", "${0:A:h}": an argument; "$'…'", "${#…}" and the like: not read.
            return of(std::string_view("0123456789@*#?$!-").find(text[at]) != std::string_view::npos &&
                              !(braced && text[at] == '#')
                          ? Kind::parameter
                          : Kind::unknown);
        }
        const size_t start = at;
        while (at < text.size() && isNameChar(text[at])) ++at;
        StartupExpansion value = valueOf(text.substr(start, at - start));
        if (braced) {
            // The operator and its word, up to the brace that closes it.
            const size_t close = [&] {
                int depth = 1;
                for (size_t i = at; i < text.size(); ++i) {
                    if (text[i] == '{') ++depth;
                    if (text[i] == '}' && --depth == 0) return i;
                }
                return std::string_view::npos;
            }();
            if (close == std::string_view::npos) return of(Kind::unknown);
            std::string_view op = text.substr(at, close - at);
            at = close + 1;
            if (!op.empty()) {
                if (op.starts_with(':')) op.remove_prefix(1);
                if (op.empty() || std::string_view("-=+").find(op[0]) == std::string_view::npos)
                    return of(Kind::unknown);
                const char kind = op[0];
                op.remove_prefix(1);
                if (value.kind != Kind::known) return value;
                const bool empty = value.values.size() == 1 && value.values.front().empty();
                // Unset and empty are one to the judge: the environment says "" for both.
                if (kind == '+') value = empty ? known({""}) : expandText(op, word);
                else if (empty) value = expandText(op, word);
            }
        }
        if (value.kind != Kind::known) return value;
        partial = joinedEach(partial, value.values);
        if (partial.size() > kMaxMatches) return of(Kind::unknown);
    }
    return known(std::move(partial));
}

void StartupVariables::assign(const std::vector<ShellWord>& words) {
    for (const ShellWord& word : words) {
        if (!isAssignment(word.text)) continue;
        const size_t equals = word.text.find('=');
        const bool append = word.text[equals - 1] == '+';
        const std::string name = word.text.substr(0, append ? equals - 1 : equals);
        StartupExpansion value = expandText(std::string_view(word.text).substr(equals + 1), word);
        if (value.kind == Kind::known && value.values.size() != 1) value = of(Kind::unknown);
        if (append) {
            const StartupExpansion before = valueOf(name);
            if (before.kind != Kind::known) value = before;
            else if (value.kind == Kind::known) value = known(joinedEach(before.values, value.values));
        }
        set_[name] = std::move(value);
    }
}

void StartupVariables::loop(const std::string& name, const std::vector<ShellWord>& words) {
    StartupExpansion all = known({});
    for (const ShellWord& word : words) {
        StartupExpansion each = expand(word, true);
        if (each.kind != Kind::known) {
            all = std::move(each);
            break;
        }
        all.values.insert(all.values.end(), each.values.begin(), each.values.end());
    }
    set_[name] = std::move(all);
}

void StartupVariables::loopWithoutList(const std::string& name, bool zsh) {
    set_[name] = of(zsh ? Kind::unknown : Kind::parameter);
}

}  // namespace quillaro
