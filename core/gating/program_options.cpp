#include "core/gating/program_options.h"

#include <algorithm>
#include <array>

#include "core/base/text.h"
#include "core/gating/command_options.h"

namespace quillaro {
namespace {

// Options that write files or run other programs, for a program without
// its own list below. Words are compared lower-cased, so "-O" is caught as
// "-o". The last seven are find's other actions that run programs or write files.
constexpr std::array<std::string_view, 18> kWritingFlags{
    "-o", "-s", "--set", "-exec", "--delete", "-delete", "--in-place", "-i", "--ext-diff", "--textconv",
    "--open-files-in-pager", "-execdir", "-ok", "-okdir", "-fprint", "-fprint0", "-fprintf", "-fls"};

// Every option spelled from these writes or runs a program: "--output",
// "--output=f", "--output-directory", "--pre=cmd", "--exec-batch".
constexpr std::array<std::string_view, 3> kWritingStems{"--output", "--pre", "--exec"};

// The options that write or run another program, as each program reads its
// own: short letters anywhere in a cluster ("-Hx"), with their case; long
// names also cut short ("--exec-b" is fd's --exec-batch, "--out" git's
// --output); whole words of a single dash (find's actions). A program listed
// here is judged by its own list alone.
struct ProgramOptions {
    std::string_view program;
    std::string_view shortLetters = "";
    std::array<std::string_view, 5> longNames{};
    std::array<std::string_view, 9> words{};

    bool empty() const {
        return shortLetters.empty() && std::all_of(longNames.begin(), longNames.end(), [](auto n) { return n.empty(); }) &&
               std::all_of(words.begin(), words.end(), [](auto w) { return w.empty(); });
    }
};
constexpr std::array<ProgramOptions, 28> kProgramOptions{{
    {"git", "O", {"output", "ext-diff", "textconv", "open-files-in-pager"}},  // grep -O opens a pager
    {"rg", "z", {"pre", "hostname-bin", "search-zip"}},  // runs the named programs, or decompressors
    {"fd", "xX", {"exec", "exec-batch"}},                 // runs a command on the matches
    {"fdfind", "xX", {"exec", "exec-batch"}},             // fd's name on Debian
    {"tree", "oR", {}},                                   // -o writes a file; -R (with -H) writes into every folder
    // bat runs the pager it is given; "cache --build" and a generated configuration write files.
    {"bat", "", {"pager", "generate-config-file", "build", "clear"}},
    {"batcat", "", {"pager", "generate-config-file", "build", "clear"}},
    // ugrep runs filters, a pager and a viewer, takes options from a file, and saves them to one.
    {"ugrep", "Q", {"filter", "pager", "view", "config", "save-config"}},
    {"file", "C", {"compile"}},                           // writes a compiled magic file
    {"find", "", {}, {"-exec", "-execdir", "-ok", "-okdir", "-delete", "-fprint", "-fprint0", "-fprintf", "-fls"}},
    {"ls"}, {"pwd"}, {"cat"}, {"head"}, {"tail"}, {"wc"}, {"echo"}, {"which"}, {"whoami"}, {"uname"}, {"stat"},
    {"du"}, {"df"}, {"grep"}, {"egrep"}, {"fgrep"}, {"node"}, {"npm"},
}};

const ProgramOptions* optionsOf(std::string_view program) {
    for (const ProgramOptions& options : kProgramOptions)
        if (options.program == program) return &options;
    return nullptr;
}

template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& table) {
    return std::find(table.begin(), table.end(), word) != table.end();
}

}  // namespace

bool optionWritesOrRuns(std::string_view program, const std::string& word) {
    if (!word.starts_with('-')) return false;
    if (const ProgramOptions* options = optionsOf(program)) {
        if (!options->shortLetters.empty() && clusterHolds(word, options->shortLetters)) return true;
        for (std::string_view longName : options->longNames)
            if (!longName.empty() && abbreviates(word, longName)) return true;
        return isOneOf(word, options->words);
    }
    const std::string lowered = asciiLowercased(word);
    if (isOneOf(lowered, kWritingFlags)) return true;
    return std::any_of(kWritingStems.begin(), kWritingStems.end(),
                       [&](std::string_view stem) { return lowered.starts_with(stem); });
}

bool hasNoWritingOption(std::string_view program) {
    const ProgramOptions* options = optionsOf(program);
    return options && options->empty();
}

}  // namespace quillaro
