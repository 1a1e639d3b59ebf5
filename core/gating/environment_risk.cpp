#include "core/gating/environment_risk.h"

#include <algorithm>
#include <array>

#include "core/base/file_io.h"
#include "core/gating/program_options.h"
#include "core/gating/program_variables.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

// What a value test may look at besides the value.
struct Context {
    const AgentEnvironment& environment;
    const WorkArea& area;
    std::string_view home;
    bool reachesRemote;
};

using ValueTest = bool (*)(std::string_view name, std::string_view value, const Context& context);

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

// An XDG base folder ("…_HOME", "…_DIR") or list of them ("…_DIRS"), each
// outside; any other XDG variable (the session's type, the desktop's name)
// by the paths and files it names, as a variable of no family.
bool xdgFoldersOutside(std::string_view name, std::string_view value, const Context& c) {
    if (name.ends_with("_DIRS")) return pathsOutside(name, value, c);
    if (name.ends_with("_HOME") || name.ends_with("_DIR")) return pathOutside(name, value, c);
    return !variableMayLeadInside(value, c.area, c.home);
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

bool lessShows(std::string_view, std::string_view value, const Context&) { return lessOptionsOnlyShow(value); }

// A pager, judged as the command it runs.
bool pagerShows(std::string_view, std::string_view value, const Context& c) {
    return pagerOnlyShows(value, c.area, [&](std::string_view name) { return knownValue(c.environment, name); });
}

// A value of the user's own, trusted but for the paths and files it names.
bool leadsNowhereInside(std::string_view, std::string_view value, const Context& c) {
    return !variableMayLeadInside(value, c.area, c.home);
}

// A program git runs only to reach a remote: harmless to a read that reaches none.
bool reachesNoRemote(std::string_view, std::string_view, const Context& c) { return !c.reachesRemote; }

// A file name that asdf looks for in every folder upwards, as it does
// ".tool-versions": the toolchain files read it too.
bool plainFileName(std::string_view, std::string_view value, const Context&) {
    return !value.empty() && value.find('/') == std::string_view::npos && value != "." && value != "..";
}

// Node's options that tune the runtime; "-r", "--import", "--loader" and the
// like load modules, found from the folder it runs in.
bool nodeOptionsOnlyTune(std::string_view, std::string_view value, const Context&) {
    static constexpr std::array<std::string_view, 17> kOptions{
        "--max-old-space-size=", "--max-semi-space-size=", "--stack-size=", "--stack-trace-limit=",
        "--enable-source-maps", "--no-warnings", "--no-deprecation", "--trace-warnings", "--trace-deprecation",
        "--use-openssl-ca", "--use-bundled-ca", "--openssl-legacy-provider", "--dns-result-order=",
        "--max-http-header-size=", "--unhandled-rejections=", "--no-experimental-fetch", "--experimental-vm-modules"};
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
// the systems themselves export (environment modules, Fedora's "which") are
// the user's own, so long as they lead nowhere into the work area; any
// other is doubt, since a shim in bash may call it.
bool functionStaysOutside(std::string_view name, std::string_view value, const Context& c) {
    std::string_view function = name.substr(std::string_view("BASH_FUNC_").size());
    for (std::string_view end : {"%%", "()"})
        if (function.ends_with(end)) function.remove_suffix(end.size());
    static constexpr std::array<std::string_view, 7> kSystemFunctions{"module", "ml",  "_module_raw", "switchml",
                                                                      "scl",    "mc", "which"};
    const bool system = std::find(kSystemFunctions.begin(), kSystemFunctions.end(), function) != kSystemFunctions.end();
    return system && !valueMayLeadInside(value, c.area, c.home);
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

// What the helper passes of a variable: its name alone where the name
// decides, else its value.
enum class Passed { name, value };

// One family: variables named `name` (or starting with it, for a prefix
// ending in "*"), read by `programs` (space-separated base names; empty for
// every program: the shell that runs the line and the loader), harmless when
// `test` passes. The first family that names a variable judges it; a
// variable of no family is judged by the paths its value names.
struct Family {
    std::string_view name;
    std::string_view programs;
    ValueTest test;
    Passed passed = Passed::value;
};

constexpr std::string_view kGit = "git";
// Those that start a pager, and less, which git, bat and man start.
constexpr std::string_view kPaging = "git bat batcat man";
constexpr std::string_view kLess = "git less bat batcat man";

constexpr auto kFamilies = std::to_array<Family>({
    // The shell and the loader, for every program and every program it starts.
    {"PATH", "", pathsOutside},
    {"LD_LIBRARY_PATH", "", pathsOutside},
    {"LD_PRELOAD", "", librariesOutside},
    {"LD_*", "", noValue, Passed::name},  // audit modules, debug and profile output files
    {"GCONV_PATH", "", pathsOutside},
    {"BASH_ENV", "", pathOutside},
    {"ENV", "", pathOutside},
    {"ZDOTDIR", "", pathOutside},
    {"BASH_FUNC_*", "", functionStaysOutside},
    {"PS4", "", expandsNothing},
    // The folders every program takes its own settings, data and caches
    // from (rustup's default toolchain under ~/.rustup, less's key file);
    // relative ones are folders of wherever it runs.
    {"HOME", "", pathOutside},
    {"XDG_*", "", xdgFoldersOutside},
    // Where the shell is and was: the folder the command runs in anyway.
    {"PWD", "", anyValue, Passed::name},
    {"OLDPWD", "", anyValue, Passed::name},
    {"_", "", anyValue, Passed::name},
    // The editor's own state, read by the editor alone; this system's own.
    {"VSCODE_*", "code cursor", anyValue, Passed::name},
    {"QUILLARO_*", "quillaro-hook quillaro", anyValue, Passed::name},
    // direnv's record of the .envrc it loaded, read by direnv alone.
    {"DIRENV_*", "direnv", anyValue, Passed::name},
    // Sockets of agents and multiplexers: a peer to talk to, never a file to run.
    {"SSH_AUTH_SOCK", "", anyValue, Passed::name},
    {"TMUX", "", anyValue, Passed::name},
    // Version managers' shims, whatever program they stand for: the version
    // they pick, their root, the folder they look for a version file from,
    // and the hooks they source from every folder of a hook path; pyenv's
    // and those of its shape.
    {"PYENV_VERSION", "", versionOutside},
    {"RBENV_VERSION", "", versionOutside},
    {"NODENV_VERSION", "", versionOutside},
    {"GOENV_VERSION", "", versionOutside},
    {"JENV_VERSION", "", versionOutside},
    {"PLENV_VERSION", "", versionOutside},
    {"PYENV_ROOT", "", pathOutside},
    {"RBENV_ROOT", "", pathOutside},
    {"NODENV_ROOT", "", pathOutside},
    {"GOENV_ROOT", "", pathOutside},
    {"JENV_ROOT", "", pathOutside},
    {"PLENV_ROOT", "", pathOutside},
    {"PYENV_DIR", "", pathOutside},
    {"RBENV_DIR", "", pathOutside},
    {"NODENV_DIR", "", pathOutside},
    {"GOENV_DIR", "", pathOutside},
    {"JENV_DIR", "", pathOutside},
    {"PLENV_DIR", "", pathOutside},
    {"PYENV_HOOK_PATH", "", pathsOutside},
    {"RBENV_HOOK_PATH", "", pathsOutside},
    {"NODENV_HOOK_PATH", "", pathsOutside},
    {"GOENV_HOOK_PATH", "", pathsOutside},
    {"JENV_HOOK_PATH", "", pathsOutside},
    {"PLENV_HOOK_PATH", "", pathsOutside},
    {"ASDF_DATA_DIR", "", pathOutside},
    {"ASDF_CONFIG_FILE", "", pathOutside},
    {"ASDF_DEFAULT_TOOL_VERSIONS_FILENAME", "", plainFileName},
    {"MISE_*", "", leadsNowhereInside},
    // git, and the pager and signature checker it starts.
    {"GIT_PAGER", kGit, pagerShows},
    {"PAGER", kPaging, pagerShows},
    {"GIT_CONFIG_NOSYSTEM", kGit, anyValue},  // judged where git's files are found
    {"GIT_CONFIG_GLOBAL", kGit, pathOutside},
    {"GIT_CONFIG_SYSTEM", kGit, pathOutside},
    {"GIT_TRACE*", kGit, traceToTerminal},
    {"GIT_ASKPASS", kGit, anyValue, Passed::name},  // asked only for a remote's credentials
    {"GIT_TERMINAL_PROMPT", kGit, anyValue, Passed::name},
    {"GIT_EDITOR", kGit, anyValue, Passed::name},  // run only to write a message
    {"GIT_SEQUENCE_EDITOR", kGit, anyValue, Passed::name},
    {"GIT_MERGE_AUTOEDIT", kGit, anyValue, Passed::name},
    {"GIT_AUTHOR_*", kGit, anyValue, Passed::name},
    {"GIT_COMMITTER_*", kGit, anyValue, Passed::name},
    {"GIT_OPTIONAL_LOCKS", kGit, anyValue, Passed::name},
    {"GIT_FLUSH", kGit, anyValue, Passed::name},
    {"GIT_LFS_SKIP_SMUDGE", kGit, anyValue, Passed::name},
    {"GIT_SSL_*", kGit, anyValue, Passed::name},  // a remote's certificates: reads reach no remote
    {"GIT_HTTP_*", kGit, anyValue, Passed::name},
    {"GIT_CURL_VERBOSE", kGit, anyValue, Passed::name},
    {"GIT_ALLOW_PROTOCOL", kGit, anyValue, Passed::name},
    {"GIT_CEILING_DIRECTORIES", kGit, anyValue, Passed::name},  // where git stops looking: the scan looks on
    // Programs git runs to reach a remote, and only then.
    {"GIT_SSH_COMMAND", kGit, reachesNoRemote, Passed::name},
    {"GIT_SSH", kGit, reachesNoRemote, Passed::name},
    {"GIT_SSH_VARIANT", kGit, reachesNoRemote, Passed::name},
    {"GIT_PROXY_COMMAND", kGit, reachesNoRemote, Passed::name},
    {"GIT_*", kGit, noValue, Passed::name},  // another repository, settings, programs of git's own
    {"GNUPGHOME", kGit, pathOutside},
    {"LESS", kLess, lessShows},
    {"LESSOPEN", kLess, leavesInputAlone},
    {"LESSCLOSE", kLess, anyValue, Passed::name},  // only after LESSOPEN ran
    {"LESSKEY", kLess, pathOutside},
    {"LESSKEYIN", kLess, pathOutside},
    {"LESSKEY_SYSTEM", kLess, pathOutside},
    {"LESSKEYIN_SYSTEM", kLess, pathOutside},
    {"LESSKEY_CONTENT", kLess, noValue, Passed::name},  // a key file's text: it may set LESSOPEN
    // Pagers that a pager of git's (bat, delta) starts in turn.
    {"BAT_PAGER", "git bat batcat", pagerShows},
    {"DELTA_PAGER", kGit, pagerShows},
    {"MANPAGER", "man", pagerShows},
    // The other readers.
    {"RIPGREP_CONFIG_PATH", "rg", ripgrepOptionsOnlyRead},
    {"GREP_OPTIONS", "grep egrep fgrep", noValue, Passed::name},
    {"NODE_OPTIONS", "node npm", nodeOptionsOnlyTune},
    {"NODE_PATH", "node npm", pathsOutside},
    {"NODE_REDIRECT_WARNINGS", "node npm", noValue},  // write files
    {"NODE_V8_COVERAGE", "node npm", noValue},
    // Options that make perl and ruby load modules, and perl's debugger.
    {"PERL5OPT", "perl", noValue},
    {"PERL5DB", "perl", noValue},
    {"RUBYOPT", "ruby", noValue},
    {"RUSTUP_TOOLCHAIN", "cargo", versionOutside},
    {"RUSTUP_HOME", "cargo", pathOutside},
    {"CARGO_HOME", "cargo", pathOutside},
});

// A variable that holds a secret by its name: never passed, and no program
// reads a path to run from one.
bool namesSecret(std::string_view name) {
    for (std::string_view word : {"TOKEN", "SECRET", "PASSWORD", "PASSWD", "PASSPHRASE", "API_KEY", "APIKEY",
                                  "ACCESS_KEY", "PRIVATE_KEY"})
        if (name.find(word) != std::string_view::npos) return true;
    return name.ends_with("_KEY");
}

// A family of no programs is read by every one.
bool reachesAny(std::string_view family, const std::vector<std::string>& programs) {
    return family.empty() || listHoldsAny(family, programs);
}

// A variable that holds paths: a list of folders, a folder or a file, by the
// endings such names take, and the interpreters' module paths and start-up
// files.
bool holdsPaths(std::string_view name) {
    for (std::string_view ending : {"PATH", "LIB", "DIR", "DIRS", "HOME", "ROOT"})
        if (name.ends_with(ending)) return true;
    static constexpr std::array<std::string_view, 8> kOthers{
        "PYTHONSTARTUP", "PYTHONUSERBASE", "R_LIBS", "R_LIBS_USER", "R_LIBS_SITE", "ERL_LIBS", "PHPRC", "LUA_INIT"};
    return std::find(kOthers.begin(), kOthers.end(), name) != kOthers.end() || name.starts_with("LUA_PATH") ||
           name.starts_with("LUA_CPATH");
}

const Family* familyOf(std::string_view name) {
    for (const Family& family : kFamilies)
        if (namesVariable(family.name, name)) return &family;
    return nullptr;
}

}  // namespace

std::optional<std::string> knownValue(const AgentEnvironment& environment, std::string_view name) {
    const Family* family = familyOf(name);
    if (family ? family->passed == Passed::name : namesSecret(name)) return std::nullopt;
    return environmentValue(environment, name).value_or("");
}

std::optional<std::string> passedValue(std::string_view name, std::string_view value) {
    const Family* family = familyOf(name);
    if (family && family->passed == Passed::name) return std::string();
    if (family && family->passed == Passed::value) return std::string(value);
    // Whole: only so can the service read it as the program does.
    if (namesSecret(name)) return std::nullopt;
    return std::string(value);
}

bool environmentMayRunProgram(const AgentEnvironment& environment, const std::vector<std::string>& programs,
                              const WorkArea& area, bool reachesRemote) {
    const std::string home = environmentValue(environment, "HOME").value_or("");
    const Context context{environment, area, home, reachesRemote};
    return std::any_of(environment.begin(), environment.end(), [&](const auto& variable) {
        const auto& [name, value] = variable;
        const Family* family = familyOf(name);
        if (family && reachesAny(family->programs, programs)) return !family->test(name, value, context);
        // Relative to wherever a program runs, which a read does not know.
        if (holdsPaths(name) && relativePathsMayLeadInside(value, area)) return true;
        if (noneReads(programs, name)) return false;
        // Only the name is passed of one judged by its name alone.
        if (family && family->passed == Passed::name) return false;
        return !leadsNowhereInside(name, value, context);
    });
}

}  // namespace quillaro
