#include "core/gating/value_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/base/text.h"
#include "core/gating/folder_code.h"
#include "core/gating/given_code.h"
#include "core/gating/line_commands.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = ":=,; \t\n";

// A path, or a file's name with an extension ("openssl.cnf"), which a
// program reads from the folder it runs in.
bool namesPath(std::string_view piece) {
    return !piece.empty() && (piece.front() == '/' || piece.front() == '~' || piece.find_first_of("/.") != std::string_view::npos);
}

bool isThere(const fs::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// A path as a program reads it: "~" as `home`, inside the area or under
// "/proc" or "/dev/fd", or relative to wherever the program runs and
// inside once its first step is there ("." or "..", or a first step found
// in the folder the command runs in or a folder of the area).
bool pathMayLeadInside(std::string_view path, const WorkArea& area, std::string_view home) {
    if (path.starts_with('~')) {
        if (path != "~" && !path.starts_with("~/")) return true;  // another user's home: not worth guessing
        if (home.empty() || home.front() != '/') return true;
        return area.mayLeadInside(std::string(home) + std::string(path.substr(1)));
    }
    if (path.starts_with('/')) return area.mayLeadInside(path);
    const std::string_view first = path.substr(0, path.find('/'));
    if (first == "." || first == "..") return true;
    if (isThere(area.folder() / fs::path(first))) return true;
    return std::any_of(area.roots().begin(), area.roots().end(),
                       [&](const fs::path& root) { return isThere(root / fs::path(first)); });
}

// A bare word names a file beside the command (OPENSSL_CONF=cnf), though a
// word such as "test" names a setting far more often than the folder of that name.
bool namesFileHere(std::string_view word, const WorkArea& area) {
    if (word.empty() || word == "." || word == "..") return false;
    struct stat st{};
    return ::lstat((area.folder() / fs::path(word)).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::string_view baseName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

bool everyPiece(std::string_view value, std::string_view separators, const std::function<bool(std::string_view)>& test) {
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find_first_of(separators, start), value.size());
        if (!test(value.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

bool listHoldsAny(std::string_view list, const std::vector<std::string>& names) {
    return !everyPiece(list, " ", [&](std::string_view name) {
        return std::find(names.begin(), names.end(), name) == names.end();
    });
}

bool valueMayLeadInside(std::string_view value, const WorkArea& area, std::string_view home) {
    // Whole, as one path ("/home/ada/My Projects/app/openssl.cnf"), and in
    // pieces; a value of one piece is judged once.
    const bool severalPieces = value.find_first_of(kSeparators) != std::string_view::npos;
    if (severalPieces && namesPath(value) && pathMayLeadInside(value, area, home)) return true;
    return !everyPiece(value, kSeparators, [&](std::string_view piece) {
        return !namesPath(piece) || !pathMayLeadInside(piece, area, home);
    });
}

bool variableMayLeadInside(std::string_view value, const WorkArea& area, std::string_view home) {
    return valueMayLeadInside(value, area, home) || (!namesPath(value) && namesFileHere(value, area));
}

bool relativePathsMayLeadInside(std::string_view value, const WorkArea& area) {
    return !everyPiece(value, kSeparators, [&](std::string_view piece) {
        while (piece.size() > 1 && piece.ends_with('/')) piece.remove_suffix(1);
        if (piece.empty() || piece == "." || piece.starts_with('/') || piece.starts_with('~')) return true;
        return !pathMayLeadInside(piece, area, "");
    });
}

bool lessOptionsOnlyShow(std::string_view options) {
    static constexpr std::string_view kLetters = "aAbBcCdeEfFgGhiIjJKLmMnNqQrRsSuUVwWxXyYz~#0123456789.,";
    // Options that take a number, which may be negative ("-z-4").
    static constexpr std::string_view kNumbered = "bhjxyz#";
    // The kinds of text and colours of "-D" ("-Dd+r", "-DNy", "-DS0.15").
    static constexpr std::string_view kColours =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-_*~&.";
    static constexpr std::array<std::string_view, 33> kLongNames{
        "mouse", "wheel-lines", "use-color", "raw-control-chars", "RAW-CONTROL-CHARS", "quit-if-one-screen",
        "no-init", "ignore-case", "IGNORE-CASE", "long-prompt", "LONG-PROMPT", "chop-long-lines", "tabs",
        "incsearch", "quit-at-eof", "QUIT-AT-EOF", "silent", "quiet", "QUIET", "squeeze-blank-lines",
        "status-column", "line-numbers", "LINE-NUMBERS", "no-vbell", "hilite-unread", "HILITE-UNREAD",
        "hilite-search", "jump-target", "shift", "redraw-on-quit", "no-histdups", "no-lessopen", "window"};
    return everyPiece(options, " \t", [&](std::string_view word) {
        if (word.starts_with("--")) {
            const size_t equals = word.find('=');
            const std::string_view name = word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
            return std::find(kLongNames.begin(), kLongNames.end(), name) != kLongNames.end() &&
                   (equals == std::string_view::npos ||
                    word.substr(equals + 1).find_first_not_of(kLetters) == std::string_view::npos);
        }
        // "-+X" only sets an option back to its default; "+X" alone is a command.
        if (word.starts_with("-+") && word.size() > 2 && word.substr(2).find_first_not_of(kLetters) == std::string_view::npos)
            return true;
        word.remove_prefix(std::min(word.find_first_not_of('-'), word.size()));
        for (size_t i = 0; i < word.size(); ++i) {
            // "-Dd+r$": a colour for a kind of text, up to a "$" or the word's end.
            if (word[i] == 'D') {
                const size_t end = std::min(word.find('$', i), word.size());
                if (word.substr(i + 1, end - i - 1).find_first_not_of(kColours) != std::string_view::npos) return false;
                i = end;
                continue;
            }
            if (kLetters.find(word[i]) == std::string_view::npos &&
                !(word[i] == '-' && i > 0 && kNumbered.find(word[i - 1]) != std::string_view::npos))
                return false;
        }
        return true;
    });
}

namespace {

// A shell, or a program that runs what its words say: its words are a
// script or a command line the judge does not read.
bool runsItsWords(std::string_view program, const std::vector<std::string>& words) {
    static constexpr std::array<std::string_view, 11> kRunners{"sh",  "bash", "dash",  "zsh",   "ksh", "fish",
                                                               "env", "eval", "xargs", "exec", "command"};
    return std::find(kRunners.begin(), kRunners.end(), program) != kRunners.end() ||
           harmfulGivenCode(asciiLowercased(program), words, 0).has_value();
}

// An interpreter of a language given a script by no absolute path
// ("python3 x"), or reading its program from what is piped into it, as a
// pager's is; an absolute path is judged as any other argument ("perl
// /usr/share/doc/git/contrib/diff-highlight/diff-highlight").
bool interpretsUnknownCode(std::string_view program, const std::vector<std::string>& words) {
    if (!isLanguageInterpreter(asciiLowercased(program))) return false;
    const auto script =
        std::find_if(words.begin() + 1, words.end(), [](const std::string& word) { return !word.starts_with('-'); });
    return script == words.end() || !script->starts_with('/');
}

// How many wrappers deep a command is followed ("nice timeout 60 less").
constexpr int kMaxWrappers = 8;

// Whether the folder's code may run for `words`: a makefile make reads, a
// module "python3 -m" imports, a project tool's files. git starts its pager
// and drivers at the top of the work tree, so every folder of the area from
// the command's up counts.
bool runsAreaCode(const std::vector<std::string>& words, const WorkArea& area) {
    for (fs::path folder = area.folder(); area.holds(folder); folder = folder.parent_path()) {
        if (folderCodeMayRun(words, folder, area)) return true;
        if (folder == folder.root_path()) break;
    }
    return false;
}

// Whether a program of a command a shell runs lies outside the area (or is
// found on the PATH, which is judged apart) and `arguments` holds for its
// words past the program; a wrapper is judged with the command it runs
// ("nice bash x", "timeout 60 make -s"), a program no one knows as one by
// every word that names a shell, an interpreter given code or a program
// that runs the folder's code ("chrt 10 bash x").
bool commandStaysOutside(const std::vector<std::string>& words, const WorkArea& area, int depth,
                         const std::function<bool(std::string_view program, const std::vector<std::string>&)>& arguments) {
    const std::string& program = words.front();
    // "NAME=value program" gives the program a variable the judge did not see.
    if (program.empty() || program.find('=') != std::string::npos || depth > kMaxWrappers) return false;
    if (program.find('/') != std::string::npos && area.mayLeadInside(program)) return false;
    if (runsItsWords(baseName(program), words) || !arguments(baseName(program), words) || runsAreaCode(words, area))
        return false;
    const WordsRun run = wordsRunBy(words);
    if (run.script) return false;
    if (!run.commands.empty())
        return std::all_of(run.commands.begin(), run.commands.end(), [&](const std::vector<std::string>& command) {
            return !command.empty() && commandStaysOutside(command, area, depth + 1, arguments);
        });
    for (auto word = words.begin() + 1; word != words.end(); ++word) {
        const std::vector<std::string> rest(word, words.end());
        if (runsItsWords(baseName(*word), rest) || interpretsUnknownCode(baseName(*word), rest) || runsAreaCode(rest, area))
            return false;
    }
    return true;
}

// Whether each program of a command line a shell runs stays outside, read
// whole and as the shell reads it.
bool eachCommandStaysOutside(std::string_view line, const WorkArea& area, const VariableValue& variable,
                             const std::function<bool(std::string_view program, const std::vector<std::string>&)>& arguments) {
    const std::string home = variable("HOME").value_or("");
    if (valueMayLeadInside(line, area, home)) return false;
    const auto commands = settingCommands(line, variable);
    if (!commands) return false;
    return std::all_of(commands->begin(), commands->end(), [&](const std::vector<std::string>& words) {
        return commandStaysOutside(words, area, 0, arguments);
    });
}

bool argumentsLeadNowhereInside(const std::vector<std::string>& words, const WorkArea& area, std::string_view home) {
    return std::none_of(words.begin() + 1, words.end(),
                        [&](const std::string& word) { return valueMayLeadInside(word, area, home); });
}

}  // namespace

bool commandLeadsNowhereInside(std::string_view command, const WorkArea& area, const VariableValue& variable) {
    const std::string home = variable("HOME").value_or("");
    return eachCommandStaysOutside(command, area, variable, [&](std::string_view, const std::vector<std::string>& words) {
        return argumentsLeadNowhereInside(words, area, home);
    });
}

bool pagerOnlyShows(std::string_view command, const WorkArea& area, const VariableValue& variable) {
    if (command.empty() || command == "cat") return true;  // git then pages through nothing
    const std::string home = variable("HOME").value_or("");
    return eachCommandStaysOutside(command, area, variable, [&](std::string_view program, const std::vector<std::string>& words) {
        if (interpretsUnknownCode(program, words)) return false;
        if (program != "less") return argumentsLeadNowhereInside(words, area, home);
        // A word that is not an option is a file less shows in place of its input.
        std::string options;
        for (auto word = words.begin() + 1; word != words.end(); ++word) {
            if (!word->starts_with('-')) return false;
            options += *word + " ";
        }
        return lessOptionsOnlyShow(options);
    });
}

}  // namespace quillaro
