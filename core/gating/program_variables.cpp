#include "core/gating/program_variables.h"

#include <algorithm>
#include <array>

#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

// Variables by name or pattern (see namesVariable), space-separated.
bool names(std::string_view variables, std::string_view name) {
    return !everyPiece(variables, " ",
                       [&](std::string_view pattern) { return pattern.empty() || !namesVariable(pattern, name); });
}

// What the C library and the loader read for every program: the locale,
// the time zone, the allocator's tuning, the resolver's files, temporary
// files; PATH, HOME, the loader's own and the others every program reads
// are judged by their families.
constexpr std::string_view kEveryProgram =
    "LANG LANGUAGE LC_* TZ TZDIR LOCPATH NLSPATH MALLOC_* GLIBC_TUNABLES HOSTALIASES LOCALDOMAIN RES_OPTIONS "
    "POSIXLY_CORRECT TMPDIR";

struct Readers {
    std::string_view programs;   // base names, space-separated
    std::string_view variables;  // beyond kEveryProgram
};

constexpr auto kReaders = std::to_array<Readers>({
    {"ls dir vdir cat head tail wc pwd echo whoami date uname stat du df sort uniq cut tr nl tac basename dirname "
     "realpath readlink id printf true false",
     "COLUMNS LINES TERM COLORTERM LS_COLORS LS_BLOCK_SIZE BLOCK_SIZE BLOCKSIZE DF_BLOCK_SIZE DU_BLOCK_SIZE "
     "TIME_STYLE QUOTING_STYLE TABSIZE _POSIX2_VERSION PWD"},
    // git reading the repository alone (a command that reaches a remote starts ssh)
    {"git", "TERM COLUMNS LINES EMAIL EDITOR VISUAL PWD NO_COLOR"},
    // Git LFS's filter, which git status runs in an LFS repository.
    {"git-lfs", "TERM COLUMNS HTTP_PROXY HTTPS_PROXY NO_PROXY ALL_PROXY http_proxy https_proxy no_proxy all_proxy"},
    {"less", "LESS* TERM TERMINFO TERMINFO_DIRS TERMCAP COLUMNS LINES EDITOR VISUAL SHELL"},
    // The shells that run scripts (a shim, Debian's which) and git's pager.
    {"sh dash bash", "IFS CDPATH SHELLOPTS BASHOPTS BASH_XTRACEFD BASH_COMPAT GLOBIGNORE TIMEFORMAT EXECIGNORE "
                     "BASH_LOADABLES_PATH PWD OLDPWD TERM COLUMNS LINES"},
    // Debian's which, a script; env, which "#!/usr/bin/env" lines start.
    {"which env", ""},
    {"grep egrep fgrep", "GREP_COLOR GREP_COLORS TERM"},
    {"rg", "TERM COLORTERM NO_COLOR"},
    {"fd fdfind", "LS_COLORS NO_COLOR TERM COLORTERM"},
    {"tree", "LS_COLORS TREE_COLORS TREE_CHARSET COLUMNS TERM"},
    {"file", "MAGIC"},
    // The pagers users give git, and what they start. delta: its own
    // variables, bat's theme, cache and pager, the pager it starts (less,
    // above), git's prefix and parameters; bat: its own and the pager;
    // diff-so-fancy and git's diff-highlight, Perl scripts set from git's
    // configuration alone, and the perl that runs them.
    {"delta", "DELTA_* BAT_THEME BAT_CACHE_PATH BAT_PAGER PAGER COLORTERM TERM NO_COLOR COLUMNS LINES "
              "GIT_CONFIG_PARAMETERS GIT_PREFIX HOSTNAME"},
    {"bat batcat", "BAT_* PAGER COLORTERM TERM NO_COLOR COLUMNS LINES"},
    {"diff-so-fancy diff-highlight", "TERM COLUMNS LINES"},
    {"perl", "PERL* LOGDIR TERM COLUMNS LINES"},
});

const Readers* readersOf(std::string_view program) {
    for (const Readers& readers : kReaders)
        if (names(readers.programs, program)) return &readers;
    return nullptr;
}

}  // namespace

bool namesVariable(std::string_view pattern, std::string_view name) {
    if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return name == pattern;
}

bool noneReads(const std::vector<std::string>& programs, std::string_view name) {
    if (names(kEveryProgram, name)) return false;
    return std::all_of(programs.begin(), programs.end(), [&](const std::string& program) {
        const Readers* readers = readersOf(program);
        return readers && !names(readers->variables, name);
    });
}

}  // namespace quillaro
