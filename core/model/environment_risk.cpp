#include "core/model/environment_risk.h"

#include <algorithm>
#include <array>
#include <functional>

#include "core/base/file_io.h"
#include "core/model/program_options.h"

namespace quillaro {
namespace {

// What a value test may look at besides the value.
struct Context {
    std::string_view program;
    const WorkArea& area;
};

using ValueTest = bool (*)(std::string_view name, std::string_view value, const Context& context);

// Each piece of `value` between `separators`, empty ones included.
bool everyPiece(std::string_view value, std::string_view separators, const std::function<bool(std::string_view)>& test) {
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find_first_of(separators, start), value.size());
        if (!test(value.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

bool anyValue(std::string_view, std::string_view, const Context&) { return true; }
bool noValue(std::string_view, std::string_view, const Context&) { return false; }

// A file or folder outside the area; unset when empty, as the programs read it.
bool pathOutside(std::string_view, std::string_view value, const Context& c) {
    return value.empty() || !c.area.mayLeadInside(value);
}

// A list of folders, each outside the area: an empty entry is the folder
// the program runs in, which the agent fills.
bool pathsOutside(std::string_view, std::string_view value, const Context& c) {
    return value.empty() ||
           everyPiece(value, ":", [&](std::string_view entry) { return !entry.empty() && !c.area.mayLeadInside(entry); });
}

// The loader's libraries: a bare name is looked for in the system's folders
// (and LD_LIBRARY_PATH, judged apart), a path must lie outside.
bool librariesOutside(std::string_view, std::string_view value, const Context& c) {
    return everyPiece(value, ": ", [&](std::string_view entry) {
        return entry.find('/') == std::string_view::npos || !c.area.mayLeadInside(entry);
    });
}

// A version manager's version: a name of its own folder, or a path outside.
bool versionOutside(std::string_view name, std::string_view value, const Context& c) {
    return value.find('/') == std::string_view::npos || pathOutside(name, value, c);
}

// git's traces: to the terminal or a descriptor, never into a file.
bool traceToTerminal(std::string_view, std::string_view value, const Context&) {
    return value.find('/') == std::string_view::npos;
}

// less's input preprocessor runs on files named to less, and on its input
// only when it starts "|-" or "-": git pipes into less.
bool leavesInputAlone(std::string_view, std::string_view value, const Context&) {
    value.remove_prefix(std::min(value.find_first_not_of('|'), value.size()));
    return !value.starts_with('-');
}

// less's options that only change how it shows: no initial command ("+"),
// no log file ("-o"), no lesskey file ("-k"), no tags ("-t"), no prompt.
bool lessOptionsOnlyShow(std::string_view, std::string_view value, const Context&) {
    static constexpr std::string_view kLetters = "aAbBcCdeEfFgGhiIjJKLmMnNqQrRsSuUVwWxXyYz~#0123456789.,";
    static constexpr std::array<std::string_view, 33> kLongNames{
        "mouse", "wheel-lines", "use-color", "raw-control-chars", "RAW-CONTROL-CHARS", "quit-if-one-screen",
        "no-init", "ignore-case", "IGNORE-CASE", "long-prompt", "LONG-PROMPT", "chop-long-lines", "tabs",
        "incsearch", "quit-at-eof", "QUIT-AT-EOF", "silent", "quiet", "QUIET", "squeeze-blank-lines",
        "status-column", "line-numbers", "LINE-NUMBERS", "no-vbell", "hilite-unread", "HILITE-UNREAD",
        "hilite-search", "jump-target", "shift", "redraw-on-quit", "no-histdups", "no-lessopen", "window"};
    return everyPiece(value, " \t", [&](std::string_view word) {
        if (word.starts_with("--")) {
            const size_t equals = word.find('=');
            const std::string_view name = word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
            if (std::find(kLongNames.begin(), kLongNames.end(), name) == kLongNames.end()) return false;
            return equals == std::string_view::npos ||
                   word.substr(equals + 1).find_first_not_of(kLetters) == std::string_view::npos;
        }
        word.remove_prefix(std::min(word.find_first_not_of('-'), word.size()));
        return word.find_first_not_of(kLetters) == std::string_view::npos;
    });
}

// Node's options that tune the runtime; "-r", "--import", "--loader" and the
// like load modules, found from the folder it runs in.
bool nodeOptionsOnlyTune(std::string_view, std::string_view value, const Context&) {
    static constexpr std::array<std::string_view, 16> kOptions{
        "--max-old-space-size=", "--max-semi-space-size=", "--stack-size=", "--stack-trace-limit=",
        "--enable-source-maps", "--no-warnings", "--no-deprecation", "--trace-warnings", "--trace-deprecation",
        "--use-openssl-ca", "--use-bundled-ca", "--openssl-legacy-provider", "--dns-result-order=",
        "--max-http-header-size=", "--unhandled-rejections=", "--no-experimental-fetch"};
    return everyPiece(value, " \t", [&](std::string_view word) {
        if (word.empty()) return true;
        return std::any_of(kOptions.begin(), kOptions.end(), [&](std::string_view option) {
            if (option.ends_with('=')) return word.starts_with(option) && word.find('/') == std::string_view::npos;
            return word == option;
        });
    });
}

// An exported shell function runs in place of the program of its name, in
// every bash that a read starts (a version manager's shim is one). Those
// the systems themselves export are let be unless they stand for the program.
bool functionStandsForNothing(std::string_view name, std::string_view, const Context& c) {
    std::string_view function = name.substr(std::string_view("BASH_FUNC_").size());
    for (std::string_view end : {"%%", "()"})
        if (function.ends_with(end)) function.remove_suffix(end.size());
    static constexpr std::array<std::string_view, 7> kSystemFunctions{"module", "ml",  "_module_raw", "switchml",
                                                                      "scl",    "mc", "which"};
    return function != c.program &&
           std::find(kSystemFunctions.begin(), kSystemFunctions.end(), function) != kSystemFunctions.end();
}

// bash's trace prompt is expanded, command substitutions and all.
bool expandsNothing(std::string_view, std::string_view value, const Context&) {
    return value.find_first_of("$`") == std::string_view::npos;
}

// ripgrep's configuration file holds one argument a line: read outside the
// area, with none that writes or runs a program.
bool ripgrepOptionsOnlyRead(std::string_view name, std::string_view value, const Context& c) {
    if (value.empty()) return true;
    if (!pathOutside(name, value, c)) return false;
    auto text = readSmallFile(std::string(value), 1 << 16);
    if (!text) return false;
    return everyPiece(*text, "\n", [](std::string_view line) {
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        while (!line.empty() && std::string_view(" \t\r").find(line.back()) != std::string_view::npos) line.remove_suffix(1);
        return line.starts_with('#') || !optionWritesOrRuns("rg", std::string(line));
    });
}

// One family: variables named `name` (or starting with it, for a prefix
// ending in "*"), read by `programs` (space-separated base names; empty for
// every program: the shell that runs the line and the loader), harmless when
// `test` passes. The first family that names a variable judges it.
struct Family {
    std::string_view name;
    std::string_view programs;
    ValueTest test;
    bool judgedApart = false;  // its value is judged outside this table (git's pager, git's files)
};

constexpr std::string_view kGit = "git";

constexpr auto kFamilies = std::to_array<Family>({
    // The shell and the loader, for every program and every program it starts.
    {"PATH", "", pathsOutside},
    {"LD_LIBRARY_PATH", "", pathsOutside},
    {"LD_PRELOAD", "", librariesOutside},
    {"LD_*", "", noValue},  // audit modules, debug and profile output files
    {"GCONV_PATH", "", pathsOutside},
    {"BASH_ENV", "", pathOutside},
    {"ENV", "", pathOutside},
    {"ZDOTDIR", "", pathOutside},
    {"BASH_FUNC_*", "", functionStandsForNothing},
    {"PS4", "", expandsNothing},
    {"XDG_CONFIG_HOME", "", pathOutside},  // relative: a folder of wherever it runs
    // Version managers' shims, whatever program they stand for.
    {"PYENV_VERSION", "", versionOutside},
    {"RBENV_VERSION", "", versionOutside},
    {"NODENV_VERSION", "", versionOutside},
    {"PYENV_ROOT", "", pathOutside},
    {"RBENV_ROOT", "", pathOutside},
    {"NODENV_ROOT", "", pathOutside},
    {"ASDF_DATA_DIR", "", pathOutside},
    {"ASDF_CONFIG_FILE", "", pathOutside},
    {"MISE_*", "", noValue},
    // git, and the pager and signature checker it starts.
    {"HOME", kGit, pathOutside},
    {"GIT_PAGER", kGit, anyValue, true},
    {"PAGER", kGit, anyValue, true},
    {"GIT_CONFIG_NOSYSTEM", kGit, anyValue, true},
    {"GIT_CONFIG_GLOBAL", kGit, pathOutside},
    {"GIT_CONFIG_SYSTEM", kGit, pathOutside},
    {"GIT_TRACE*", kGit, traceToTerminal},
    {"GIT_ASKPASS", kGit, anyValue},  // asked only for a remote's credentials
    {"GIT_TERMINAL_PROMPT", kGit, anyValue},
    {"GIT_EDITOR", kGit, anyValue},  // run only to write a message
    {"GIT_SEQUENCE_EDITOR", kGit, anyValue},
    {"GIT_MERGE_AUTOEDIT", kGit, anyValue},
    {"GIT_AUTHOR_*", kGit, anyValue},
    {"GIT_COMMITTER_*", kGit, anyValue},
    {"GIT_OPTIONAL_LOCKS", kGit, anyValue},
    {"GIT_FLUSH", kGit, anyValue},
    {"GIT_LFS_SKIP_SMUDGE", kGit, anyValue},
    {"GIT_SSL_*", kGit, anyValue},  // a remote's certificates: reads reach no remote
    {"GIT_HTTP_*", kGit, anyValue},
    {"GIT_CURL_VERBOSE", kGit, anyValue},
    {"GIT_ALLOW_PROTOCOL", kGit, anyValue},
    {"GIT_CEILING_DIRECTORIES", kGit, anyValue},  // where git stops looking: the scan looks on
    {"GIT_*", kGit, noValue},  // another repository, settings, programs of git's own
    {"GNUPGHOME", kGit, pathOutside},
    {"LESS", kGit, lessOptionsOnlyShow},
    {"LESSOPEN", kGit, leavesInputAlone},
    {"LESSCLOSE", kGit, anyValue},  // only after LESSOPEN ran
    {"LESSKEY", kGit, pathOutside},
    {"LESSKEYIN", kGit, pathOutside},
    {"LESSKEY_SYSTEM", kGit, pathOutside},
    {"LESSKEYIN_SYSTEM", kGit, pathOutside},
    // The other readers.
    {"RIPGREP_CONFIG_PATH", "rg", ripgrepOptionsOnlyRead},
    {"GREP_OPTIONS", "grep egrep fgrep", noValue},
    {"NODE_OPTIONS", "node npm", nodeOptionsOnlyTune},
    {"NODE_PATH", "node npm", pathsOutside},
    {"NODE_REDIRECT_WARNINGS", "node npm", noValue},  // write files
    {"NODE_V8_COVERAGE", "node npm", noValue},
    {"RUSTUP_TOOLCHAIN", "cargo", versionOutside},
    {"RUSTUP_HOME", "cargo", pathOutside},
    {"CARGO_HOME", "cargo", pathOutside},
});

bool namesVariable(std::string_view pattern, std::string_view name) {
    if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return name == pattern;
}

bool reaches(std::string_view programs, std::string_view program) {
    if (programs.empty()) return true;
    bool found = false;
    everyPiece(programs, " ", [&](std::string_view name) {
        found = found || name == program;
        return true;
    });
    return found;
}

const Family* familyOf(std::string_view name) {
    for (const Family& family : kFamilies)
        if (namesVariable(family.name, name)) return &family;
    return nullptr;
}

}  // namespace

std::optional<std::string> passedValue(std::string_view name, std::string_view value) {
    const Family* family = familyOf(name);
    if (!family) return std::nullopt;
    if (!family->judgedApart && (family->test == anyValue || family->test == noValue)) return std::string();
    return std::string(value);
}

bool environmentMayRunProgram(const AgentEnvironment& environment, std::string_view program, const WorkArea& area) {
    const Context context{program, area};
    return std::any_of(environment.begin(), environment.end(), [&](const auto& variable) {
        const Family* family = familyOf(variable.first);
        return family && reaches(family->programs, program) && !family->test(variable.first, variable.second, context);
    });
}

}  // namespace quillaro
