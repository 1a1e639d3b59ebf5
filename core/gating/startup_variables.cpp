/*
 * Works out, by reading words rather than running them, what the variables and words of shell
 * startup files would become. Words reach expandText, which joins literal text with the results of
 * braced and substitution; those two call back into it for defaults and nested arguments.
 * Assignments, loops, fish's set and "printf -v" store their results in set_, which lookup
 * consults before the environment, so statements must be fed in the order the shell would run
 * them. A result is a list of known values, or a kind saying it is program output, a parameter or
 * unknown. Whatever cannot be followed takes one of those kinds instead of a guessed text.
 */
#include "core/gating/startup_variables.h"

#include <fnmatch.h>
#include <pwd.h>
#include <unistd.h>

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

// Several values mean the word can stand for each of them: a loop variable's turns, both outcomes
// of a conditional assignment, or the elements of a fish list. An empty list is still known and
// differs from a list holding one empty string.
StartupExpansion known(std::vector<std::string> values) { return {Kind::known, std::move(values), {}, {}}; }
StartupExpansion of(Kind kind) { return {kind, {}, {}, {}}; }

// Every joining of one of `heads` with one of `tails`, in order.
std::vector<std::string> joinedEach(const std::vector<std::string>& heads, const std::vector<std::string>& tails) {
    // Order is head first, so {a, b} with {1, 2} gives a1, a2, b1, b2. If either list is empty the
    // result is empty, which is why callers that build up text start from a list with one empty
    // string.
    std::vector<std::string> joined;
    for (const std::string& head : heads)
        for (const std::string& tail : tails) joined.push_back(head + tail);
    return joined;
}

// Requires at to lie inside text. A "$" or "<" as the last character starts nothing, because the
// bracket after it is missing.
bool startsSubstitution(std::string_view text, size_t at) {
    return text[at] == '`' || ((text[at] == '$' || text[at] == '<') && at + 1 < text.size() && text[at + 1] == '(');
}

// Past the close of the substitution that starts at `at` ("$(", "<(" or
// "`"), whose text the reader keeps as written, quotes and all.
size_t substitutionEnd(std::string_view text, size_t at) {
    // Backticks do not nest here: the next one closes.
    if (text[at] == '`') {
        const size_t close = text.find('`', at + 1);
        return close == std::string_view::npos ? close : close + 1;
    }
    // Depth starts at 1 for the bracket that opened the substitution, and scanning starts after
    // it. For "$(a (b))" the depth goes 1, 2, 1, 0 and the result is 8, the position just past the
    // last bracket.
    int depth = 1;
    bool quoted = false;
    for (size_t i = at + 2; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash hides the next character, so an escaped quote or bracket changes no state.
        // One between single quotes is not seen here, since the branch below jumps straight to the
        // closing quote.
        if (c == '\\') {
            ++i;
        } else if (!quoted && c == '\'') {
            i = text.find('\'', i + 1);
            if (i == std::string_view::npos) return i;
        } else if (c == '"') {
            // Between double quotes plain brackets are text and single quotes are ordinary, but a
            // nested substitution is still entered by the next branch, as shells do.
            quoted = !quoted;
        } else if (startsSubstitution(text, i)) {
            // The nested call has its own depth and quote state, so quotes inside it cannot end
            // the outer ones. Its result is one past the close, and the step back makes up for the
            // loop's own increment.
            i = substitutionEnd(text, i);
            if (i == std::string_view::npos) return i;
            --i;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Which of a word's substitutions (its `scripts`, in order) starts at `at`.
size_t substitutionIndex(std::string_view text, size_t at) {
    // Only outermost substitutions are counted, since each is skipped whole; a position inside
    // one, or in plain text, gives npos. An unclosed one also ends the loop, because npos exceeds
    // the size.
    size_t index = 0;
    for (size_t i = 0; i < text.size();) {
        if (!startsSubstitution(text, i)) {
            ++i;
            continue;
        }
        if (i == at) return index;
        ++index;
        i = substitutionEnd(text, i);
    }
    return std::string_view::npos;
}

// The name of the user the shell runs as, which zsh's "%n" gives.
std::optional<std::string> userName() {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry, leaving found null, so both are
    // tested. The name points into buffer and has to be copied before the buffer goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    return std::string(found->pw_name);
}

// "dirname PATH": the folder it names.
std::string folderOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // After trailing slashes go, "/a/b/" becomes "/a/b" and then "/a". For "/a" the cut leaves
    // nothing, which is the root, and a name without any slash lies in ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    path.resize(slash);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() ? "/" : path;
}

// The path with links resolved, as "readlink -f" gives it; absent for a
// relative one, which depends on where the terminal starts.
std::optional<std::string> resolved(const std::string& path) {
    if (!fs::path(path).is_absolute()) return std::nullopt;
    std::error_code error;
    // weakly_canonical accepts a path whose last steps do not exist: it resolves the part that
    // does and appends the rest normalised.
    const fs::path real = fs::weakly_canonical(path, error);
    return error ? std::nullopt : std::optional<std::string>(real.string());
}

// zsh's modifiers of a value (":A:h"): "a" absolute, "A" with links
// resolved, "h" its folder, "t" its last step.
StartupExpansion modified(StartupExpansion value, std::string_view modifiers) {
    if (value.kind != Kind::known) return value;
    for (std::string& each : value.values) {
        // Modifiers come as pairs of a colon and a letter, so the letters stand at 1, 3, 5 and
        // apply left to right: ":A:h" resolves links first and then takes the folder. An empty
        // chain leaves the value as it is.
        for (size_t i = 1; i < modifiers.size(); i += 2) {
            const char modifier = modifiers[i];
            // Order of the branches matters: "a" on a relative path falls through to the last
            // test, finds no resolved path there and makes the whole value unknown, as does "A" on
            // a relative path.
            if (modifier == 'h') each = folderOf(each);
            else if (modifier == 't') each = fs::path(each).filename().string();
            else if (modifier == 'a' && fs::path(each).is_absolute()) each = fs::path(each).lexically_normal().string();
            else if (const auto real = modifier == 'A' ? resolved(each) : std::nullopt)
                each = *real;
            else return of(Kind::unknown);
        }
    }
    return value;
}

// Whether `op` is a chain of zsh's modifiers this reading follows.
bool isModifierChain(std::string_view op) {
    if (op.empty() || op.size() % 2 != 0) return false;
    for (size_t i = 0; i < op.size(); i += 2)
        if (op[i] != ':' || std::string_view("aAht").find(op[i + 1]) == std::string_view::npos) return false;
    return true;
}

// Whether `words` ask a tool for its completions.
bool asksForCompletions(const std::vector<ShellWord>& words) {
    return std::any_of(words.begin(), words.end(), [](const ShellWord& word) {
        return word.text == "completion" || word.text == "completions" || word.text.starts_with("--completion");
    });
}

// The files `pattern` (absolute) matches, step by step, in the shell's order.
void matchSteps(const fs::path& folder, std::vector<fs::path>::const_iterator step,
                std::vector<fs::path>::const_iterator end, std::vector<std::string>& found) {
    // Each call handles one step of the path and recurses for the rest, so found receives only
    // paths whose every step was checked on disk.
    if (step == end) {
        found.push_back(folder.string());
        return;
    }
    const std::string name = step->string();
    if (!hasPattern(name)) {
        std::error_code error;
        // The last step may be anything that exists, and symlink_status lets a link with a missing
        // target count. Earlier steps must be folders, and is_directory follows links to find that
        // out.
        if (std::next(step) == end ? fs::symlink_status(folder / name, error).type() != fs::file_type::not_found
                                   : fs::is_directory(folder / name, error))
            matchSteps(folder / name, std::next(step), end, found);
        return;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        // FNM_PERIOD keeps "*" and "?" from matching a leading dot, so hidden files need a pattern
        // that spells the dot out, as in shells by default.
        if (::fnmatch(name.c_str(), candidate.c_str(), FNM_PERIOD) == 0) names.push_back(candidate);
        if (names.size() > kMaxMatches) break;
    }
    // directory_iterator promises no order; sorting keeps the result the same from run to run.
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
    // Text without a pattern passes through without a look at the disk, so it need not exist. A
    // relative pattern is also returned as written, because its matches depend on the current
    // folder.
    if (!hasPattern(pattern) || !path.is_absolute()) return std::vector<std::string>{pattern};
    // The first element of an absolute path is the root itself, which matchSteps gets separately
    // as its starting folder.
    const std::vector<fs::path> steps(std::next(path.begin()), path.end());
    std::vector<std::string> found;
    matchSteps(path.root_path(), steps.begin(), steps.end(), found);
    if (found.size() > kMaxMatches) return std::nullopt;
    // A pattern with no match stands for itself, as in bash by default; with "N" the list stays
    // empty and the word vanishes.
    if (found.empty() && !nullGlob) found.push_back(pattern);
    return found;
}

}  // namespace

// Collects each word and its base name, then the words of commands nested in its substitutions, at
// any depth. A command that asks for completions contributes nothing, nor do the substitutions
// inside it; the test is repeated for each nested command.
std::vector<std::string> programWords(const std::vector<ShellWord>& words) {
    std::vector<std::string> all;
    if (asksForCompletions(words)) return all;
    for (const ShellWord& word : words) {
        all.push_back(word.text);
        all.emplace_back(baseName(word.text));
        for (const ShellScript& script : word.scripts)
            for (const ShellCommand& command : script.commands)
                for (std::string& nested : programWords(command.words)) all.push_back(std::move(nested));
    }
    return all;
}

// Accepts "PATH=x" and "PATH+=x", but not "1a=x" or "a[0]=x", as the name must be followed
// directly by the operator.
bool isAssignment(std::string_view word) {
    if (word.empty() || !isNameStart(word[0])) return false;
    size_t at = 1;
    while (at < word.size() && isNameChar(word[at])) ++at;
    return word.substr(at).starts_with('=') || word.substr(at).starts_with("+=");
}

// Absent means neither the files nor the environment set the name; unknown means it is set but its
// value cannot be told. Callers rely on the difference: an absent variable can be taken as empty,
// an unknown one cannot. Values from the files come first because they override inherited ones.
std::optional<StartupExpansion> StartupVariables::lookup(std::string_view name) const {
    if (const auto found = set_.find(name); found != set_.end()) return found->second;
    if (name == "BASH_SOURCE" && !zsh_) return file_.empty() ? of(Kind::unknown) : known({file_});
    if (!environmentValue(environment_, name)) return std::nullopt;
    const auto value = knownValue(environment_, name);
    return value ? known({*value}) : of(Kind::unknown);
}

// Folds absent into unknown, for places where an unset variable has no default to fall back on.
StartupExpansion StartupVariables::valueOf(std::string_view name) const { return lookup(name).value_or(of(Kind::unknown)); }

// Looks only at what the files set, not at the environment. The pointer refers to an entry this
// object owns, so it must not outlive the object.
const StartupExpansion* StartupVariables::setByFiles(std::string_view name) const {
    const auto found = set_.find(name);
    return found == set_.end() ? nullptr : &found->second;
}

// Variables are expanded before patterns, so a pattern held in a variable is matched too. One
// value with too many matches makes the whole word unknown.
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

StartupExpansion StartupVariables::substitution(const ShellScript& script) const {
    // Gives the one argument at position from, provided it is the last word and has exactly one
    // known value. "dirname a b" therefore gives nothing.
    const auto single = [&](const std::vector<ShellWord>& words, size_t from) -> std::optional<std::string> {
        if (words.size() != from + 1) return std::nullopt;
        const StartupExpansion value = expand(words[from]);
        if (value.kind != Kind::known || value.values.size() != 1) return std::nullopt;
        return value.values.front();
    };
    // Only a completely read script of one command is interpreted; pipelines and lists of commands
    // fall to the end, where just their words are collected.
    if (script.complete && !script.cutShort && script.commands.size() == 1) {
        const ShellCommand& command = script.commands.front();
        const std::vector<ShellWord>& words = command.words;
        // "$(<file)", "$(cat file…)": the files' text.
        const bool reads = words.empty() && command.redirections.size() == 1 && command.redirections[0].op == "<";
        if (reads || (!words.empty() && command.redirections.empty() && (baseName(words[0].text) == "cat" || baseName(words[0].text) == "tac"))) {
            StartupExpansion output = of(Kind::output);
            for (const ShellWord& file : reads ? std::vector<ShellWord>{command.redirections[0].target}
                                               : std::vector<ShellWord>(words.begin() + 1, words.end())) {
                const StartupExpansion files = expand(file);
                // An option to the reading program could change what it prints, so any word
                // starting with "-" ends the attempt, as does a file name that is not known.
                if (files.kind != Kind::known || file.text.starts_with('-')) return of(Kind::unknown);
                output.printed.insert(output.printed.end(), files.values.begin(), files.values.end());
            }
            return output;
        }
        // A path's folder, or the file a link leads to.
        if (!words.empty() && command.redirections.empty()) {
            const std::string_view program = baseName(words[0].text);
            std::optional<std::string> path;
            if (program == "dirname") path = single(words, 1);
            if (program == "realpath") path = single(words, 1);
            if (program == "readlink" && words.size() == 3 && words[1].text.size() == 2 && words[1].text[0] == '-' &&
                std::string_view("fem").find(words[1].text[1]) != std::string_view::npos)
                path = single(words, 2);
            if (path && program == "dirname") return known({folderOf(*path)});
            if (const auto real = path ? resolved(*path) : std::nullopt) return known({*real});
            // Reached when the argument could not be followed. These programs print a path, so the
            // result is an unknown value and not output with producers.
            if (program == "dirname" || program == "realpath" || program == "readlink") return of(Kind::unknown);
        }
    }
    StartupExpansion output = of(Kind::output);
    for (const ShellCommand& command : script.commands)
        for (std::string& word : programWords(command.words)) output.producers.push_back(std::move(word));
    return output;
}

// Merges what all substitutions in the word print into one result. One unknown substitution
// decides for the whole word, while one with a known value adds nothing, being neither a producer
// nor a printed file.
StartupExpansion StartupVariables::outputOf(const ShellWord& word) const {
    StartupExpansion output = of(Kind::output);
    for (const ShellScript& script : word.scripts) {
        StartupExpansion each = substitution(script);
        if (each.kind == Kind::unknown) return each;
        if (each.kind != Kind::output) continue;
        output.producers.insert(output.producers.end(), each.producers.begin(), each.producers.end());
        output.printed.insert(output.printed.end(), each.printed.begin(), each.printed.end());
    }
    return output;
}

StartupExpansion StartupVariables::braced(std::string_view inside, const ShellWord& word) const {
    if (inside.empty()) return of(Kind::unknown);
    // zsh's "${(%):-%n}": the prompt escapes of the user's name and of the file being read.
    if (inside.starts_with("(%):-") && zsh_) {
        // Reading starts at 5, just past "(%):-". Ordinary characters are copied, "%n" becomes the
        // user's name, "%x" and "%N" the file, and "%%" a percent sign. A lone "%" at the end
        // stays as it is, and any other escape makes the result unknown.
        std::vector<std::string> partial{""};
        for (size_t at = 5; at < inside.size(); ++at) {
            std::optional<std::string> piece = std::string(1, inside[at]);
            if (inside[at] == '%' && ++at < inside.size()) {
                const char escape = inside[at];
                piece = escape == 'n' ? userName()
                        : (escape == 'x' || escape == 'N') && !file_.empty() ? std::optional<std::string>(file_)
                        : escape == '%' ? std::optional<std::string>("%")
                                        : std::nullopt;
            }
            if (!piece) return of(Kind::unknown);
            partial.front() += *piece;
        }
        return known(std::move(partial));
    }
    // "${0}", "${0:A:h}": the file being read, to zsh.
    if (inside[0] == '0' && (inside.size() == 1 || (zsh_ && isModifierChain(inside.substr(1)))))
        return modified(zsh_ && !file_.empty() ? known({file_}) : of(Kind::unknown), inside.substr(1));
    // Arguments and the shell's special parameters depend on how the shell was called: "1", "@"
    // and "10" give parameter. Forms such as "#NAME" give unknown.
    if (!isNameStart(inside[0]))
        return of((inside.size() == 1 && std::string_view("123456789@*?$!-").find(inside[0]) != std::string_view::npos) ||
                          inside.find_first_not_of("0123456789") == std::string_view::npos
                      ? Kind::parameter
                      : Kind::unknown);
    size_t end = 1;
    while (end < inside.size() && isNameChar(inside[end])) ++end;
    const std::string_view name = inside.substr(0, end);
    std::string_view op = inside.substr(end);
    if (op.empty() || (name == "BASH_SOURCE" && op == "[0]")) return valueOf(name);
    // Has to come before the colon is stripped below, since ":h" is a modifier while ":-"
    // introduces a default.
    if (zsh_ && isModifierChain(op)) return modified(valueOf(name), op);
    if (op.starts_with(':')) op.remove_prefix(1);
    if (op.empty() || std::string_view("-=+").find(op[0]) == std::string_view::npos) return of(Kind::unknown);
    const char kind = op[0];
    op.remove_prefix(1);
    // With a word for when it is unset: one the files did not set is empty.
    // Unset and empty are one to the judge: the environment says "" for both.
    const StartupExpansion value = lookup(name).value_or(known({""}));
    if (value.kind != Kind::known) return value;
    // With NAME unset and HOME "/h", "${NAME:-$HOME/.x}" finds the value empty and expands the
    // rest to "/h/.x". With "+" the choice is reversed: the word after it counts only when the
    // variable has a value.
    const bool empty = value.values.size() == 1 && value.values.front().empty();
    if (kind == '+') return empty ? known({""}) : expandText(op, word);
    return empty ? expandText(op, word) : value;
}

// Text must be a view into word.text, as the whole word, an assignment's right side and a default
// after ":-" are; its position there tells which of the word's scripts belongs to a substitution.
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
        if (startsSubstitution(text, at)) {
            // A path a program names ("$(dirname …)") is known; what
            // programs print otherwise, and a pipe to it ("<(…)"), is output.
            const std::less<const char*> before;
            // std::less orders pointers even into unrelated buffers, where a plain comparison is
            // unspecified. Text that starts before the word gets npos and so no script.
            const size_t offset = before(text.data(), word.text.data()) ? std::string_view::npos
                                                                        : static_cast<size_t>(text.data() - word.text.data());
            // In "A=$(x)$(y)" the value starts at offset 2. Its first substitution is at 0, so
            // position 2 of the word and script 0; the second is at 4, so position 6 and script 1.
            const size_t index = offset > word.text.size() ? offset : substitutionIndex(word.text, offset + at);
            const size_t end = substitutionEnd(text, at);
            if (index >= word.scripts.size() || end == std::string_view::npos) return of(Kind::unknown);
            const StartupExpansion inner = c == '<' ? of(Kind::output) : substitution(word.scripts[index]);
            // Without a single known value the text around the substitution no longer matters, and
            // the word as a whole is described by what its programs print.
            if (inner.kind != Kind::known || inner.values.size() != 1) return outputOf(word);
            partial = joinedEach(partial, inner.values);
            at = end;
            continue;
        }
        // A "$" that ends the text is an ordinary character.
        if (c != '$' || at + 1 >= text.size()) {
            for (std::string& each : partial) each += c;
            ++at;
            continue;
        }
        ++at;
        StartupExpansion value;
        if (text[at] == '{') {
            // Up to the brace that closes it.
            int depth = 1;
            // Braces are counted so that a default may hold another expansion: in "${A:-${B}}" the
            // brace at 8 only brings the depth back to 1, and the one at 9 closes, leaving
            // "A:-${B}" for braced.
            size_t close = at + 1;
            for (; close < text.size(); ++close) {
                if (text[close] == '{') ++depth;
                if (text[close] == '}' && --depth == 0) break;
            }
            if (close >= text.size()) return of(Kind::unknown);
            value = braced(text.substr(at + 1, close - at - 1), word);
            at = close + 1;
        } else if (isNameStart(text[at])) {
            const size_t start = at;
            while (at < text.size() && isNameChar(text[at])) ++at;
            value = valueOf(text.substr(start, at - start));
        } else {
            // "$0", "$1", "$@": the file being read to zsh, an argument; "$'…'" and the like: not read.
            value = text[at] == '#' ? of(Kind::parameter) : braced(text.substr(at, 1), word);
            ++at;
        }
        // The first part that is not known gives its kind to the whole word, so "$1/bin" is a
        // parameter.
        if (value.kind != Kind::known) return value;
        partial = joinedEach(partial, value.values);
        // Combinations multiply: two variables of ten values each make 100, above the limit of 64,
        // and the word becomes unknown.
        if (partial.size() > kMaxMatches) return of(Kind::unknown);
    }
    return known(std::move(partial));
}

void StartupVariables::assign(const std::vector<ShellWord>& words) {
    for (const ShellWord& word : words) {
        if (!isAssignment(word.text)) continue;
        const size_t equals = word.text.find('=');
        // isAssignment has made sure that a name precedes the "=", so the character before it
        // exists. In "PATH+=x" the "=" is at 5 and the "+" at 4.
        const bool append = word.text[equals - 1] == '+';
        const std::string name = word.text.substr(0, append ? equals - 1 : equals);
        StartupExpansion value = expandText(std::string_view(word.text).substr(equals + 1), word);
        // Each word is stored before the next is read, so "A=1 B=$A" gives B the value 1. A right
        // side with several values, or none, becomes unknown.
        if (value.kind == Kind::known && value.values.size() != 1) value = of(Kind::unknown);
        if (append) {
            // Appending to a name that is set nowhere starts from the empty string. If the earlier
            // value is not known, neither is the result, and it takes the earlier one's kind.
            const StartupExpansion before = lookup(name).value_or(known({""}));
            if (before.kind != Kind::known) value = before;
            else if (value.kind == Kind::known) value = known(joinedEach(before.values, value.values));
        }
        // Under a condition the assignment may or may not happen, so old and new values are kept
        // side by side: "/old" followed by "/new" gives both, without duplicates. When the new
        // value is not known the earlier known ones stay; when there were none, the new one simply
        // replaces.
        if (const auto before = conditional_ ? lookup(name) : std::nullopt; before && before->kind == Kind::known) {
            if (value.kind != Kind::known) continue;
            for (const std::string& each : before->values)
                if (std::find(value.values.begin(), value.values.end(), each) == value.values.end()) value.values.push_back(each);
        }
        set_[name] = std::move(value);
    }
}

void StartupVariables::loop(const std::vector<std::string>& names, const std::vector<ShellWord>& words) {
    StartupExpansion all = known({});
    for (const ShellWord& word : words) {
        StartupExpansion each = expand(word, true);
        // One word that cannot be followed spoils the list, since how many words it yields, and so
        // which turn each later word falls in, is open.
        if (each.kind != Kind::known) {
            all = std::move(each);
            break;
        }
        all.values.insert(all.values.end(), each.values.begin(), each.values.end());
    }
    // zsh's "for a b (…)" takes the words in turns.
    for (size_t n = 0; n < names.size(); ++n) {
        // Two names over 1 2 3 4 give the first 1 and 3 and the second 2 and 4. If the list is not
        // known, every name gets its kind.
        StartupExpansion own = all.kind == Kind::known ? known({}) : all;
        for (size_t i = n; own.kind == Kind::known && i < all.values.size(); i += names.size())
            own.values.push_back(all.values[i]);
        set_[names[n]] = std::move(own);
    }
}

// Without a list the loop runs over the arguments, which is what parameter stands for; for zsh the
// result is left unknown.
void StartupVariables::loopWithoutList(const std::string& name) { set_[name] = of(zsh_ ? Kind::unknown : Kind::parameter); }

void StartupVariables::fishSet(const std::vector<ShellWord>& words) {
    enum class How { replace, prepend, append, erase } how = How::replace;
    bool read = true;
    // Word 0 is the command itself, so options start at 1.
    size_t at = 1;
    for (; at < words.size() && words[at].text.starts_with('-'); ++at) {
        const std::string& option = words[at].text;
        if (option == "--") {
            ++at;
            break;
        }
        // Options that only ask, or that set no value.
        if (option == "--query" || option == "--names" || option == "--show") return;
        // The later of several modes wins. Long options are looked up with a space on both sides
        // so that only a whole name matches, and one outside the list clears read, which makes the
        // value unknown further down.
        if (option == "--prepend") how = How::prepend;
        else if (option == "--append") how = How::append;
        else if (option == "--erase") how = How::erase;
        else if (option.starts_with("--"))
            read = read && std::string_view(" --local --global --universal --function --export --unexport --path --unpath ")
                                   .find(" " + option + " ") != std::string_view::npos;
        // Short flags may be bundled, as in "-gx", so each letter is judged alone; a long option
        // yields an empty view and skips the loop.
        for (const char flag : option.starts_with("--") ? std::string_view() : std::string_view(option).substr(1)) {
            if (std::string_view("qnS").find(flag) != std::string_view::npos) return;
            if (flag == 'p') how = How::prepend;
            else if (flag == 'a') how = How::append;
            else if (flag == 'e') how = How::erase;
            else read = read && std::string_view("lgUfxu").find(flag) != std::string_view::npos;
        }
    }
    if (at >= words.size() || !isAssignment(words[at].text + "=")) return;
    const std::string& name = words[at].text;
    StartupExpansion values = known({});
    for (size_t i = at + 1; i < words.size() && values.kind == Kind::known; ++i) {
        const StartupExpansion each = expand(words[i]);
        if (each.kind != Kind::known) values = each;
        else values.values.insert(values.values.end(), each.values.begin(), each.values.end());
    }
    if (!read) values = of(Kind::unknown);
    // Comes after the check of read, so erasing wins over an option that was not understood. The
    // name stays in set_ with an empty list, and lookup therefore does not fall back to the
    // environment's value.
    if (how == How::erase) values = known({});
    // With the old list {a} and the new word b, prepending places the old values after the new
    // ones, giving {b, a}, and appending places them before, giving {a, b}. An earlier value that
    // is not known decides the result.
    if (how == How::prepend || how == How::append) {
        const StartupExpansion before = lookup(name).value_or(known({}));
        if (before.kind != Kind::known) values = before;
        else if (values.kind == Kind::known)
            values.values.insert(how == How::prepend ? values.values.end() : values.values.begin(), before.values.begin(),
                                 before.values.end());
    }
    set_[name] = std::move(values);
}

void StartupVariables::printed(const std::vector<ShellWord>& words) {
    // "printf -v NAME [--] FORMAT ARG…"
    size_t at = 1;
    // Without "-v" as the first argument and a name after it, nothing is stored in a variable.
    if (at >= words.size() || words[at].text != "-v" || at + 1 >= words.size()) return;
    const std::string name = words[at + 1].text;
    at += 2;
    if (at < words.size() && words[at].text == "--") ++at;
    // Stays unknown unless the format is read in full, so an earlier value of the variable does
    // not linger.
    StartupExpansion value = of(Kind::unknown);
    if (at < words.size()) {
        const StartupExpansion format = expand(words[at]);
        std::vector<std::string> arguments;
        for (size_t i = at + 1; i < words.size(); ++i) {
            const StartupExpansion each = expand(words[i]);
            if (each.kind != Kind::known || each.values.size() != 1) return unknownValue(name);
            arguments.push_back(each.values.front());
        }
        if (format.kind == Kind::known && format.values.size() == 1) {
            // Only "%s" and "%%", each "%s" given its argument.
            const std::string& text = format.values.front();
            std::string out;
            size_t next = 0;
            // A backslash would be an escape that printf interprets, so such a format is not read
            // at all.
            bool read = text.find('\\') == std::string::npos;
            for (size_t i = 0; read && i < text.size(); ++i) {
                if (text[i] != '%') {
                    out += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '%') {
                    out += '%';
                    ++i;
                } else if (i + 1 < text.size() && text[i + 1] == 's' && next < arguments.size()) {
                    out += arguments[next++];
                    ++i;
                } else {
                    read = false;
                }
            }
            // The counts must agree, because printf repeats its format for extra arguments.
            // "%s/%s%%" with a and b gives "a/b%"; with a third argument the value stays unknown.
            if (read && next == arguments.size()) value = known({out});
        }
    }
    if (isAssignment(name + "=")) set_[name] = std::move(value);
}

void StartupVariables::unknownValue(const std::string& name) { set_[name] = of(Kind::unknown); }

}  // namespace quillaro
