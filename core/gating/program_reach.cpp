#include "core/gating/program_reach.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "core/base/file_io.h"
#include "core/gating/command_options.h"
#include "core/gating/environment_risk.h"
#include "core/gating/line_commands.h"
#include "core/gating/setting_command.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// What Linux reads of a "#!" line, and how many interpreters deep it follows.
constexpr size_t kMaxHashBangLine = 256;
constexpr int kMaxInterpreters = 4;
// How many wrappers deep a command line's programs are followed ("nice timeout 60 less").
constexpr int kMaxWrappers = 8;

template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& table) {
    return std::find(table.begin(), table.end(), word) != table.end();
}

// The rest of a file's first line when it starts "#!"; empty for any other
// file; absent when it cannot be read.
std::optional<std::string> hashBangLine(const fs::path& file) {
    auto opened = openRegularFile(file);
    if (!opened) return std::nullopt;
    char buffer[kMaxHashBangLine];
    const ssize_t got = ::read(opened->get(), buffer, sizeof buffer);
    if (got < 0) return std::nullopt;
    std::string_view text(buffer, static_cast<size_t>(got));
    if (!text.starts_with("#!")) return std::string();
    text.remove_prefix(2);
    return std::string(text.substr(0, text.find('\n')));
}

class Reach {
public:
    Reach(const AgentEnvironment& environment, const fs::path& folder)
        : environment_(environment), path_(environmentValue(environment, "PATH")), folder_(folder) {}

    // A program the shell, env or execvp finds for `word`, and what its
    // "#!" line starts; each word is looked for once, each file read once.
    void program(std::string_view word, int depth = 0) {
        auto found = located_.find(std::string(word));
        if (found == located_.end())
            found = located_.emplace(std::string(word), programLocation(word, path_, folder_)).first;
        const std::string name(baseName(word));
        reach_.programs.push_back({name, found->second});
        if (found->second && followed_.insert(found->second->file).second) interpreterOf(*found->second, depth);
        pagerOf(name);
    }

    // The programs of a command line that a shell runs.
    void commandLine(std::string_view line) {
        const auto commands =
            settingCommands(line, [&](std::string_view name) { return knownValue(environment_, name); });
        if (!commands) {
            reach_.unread = true;
            return;
        }
        for (const std::vector<std::string>& words : *commands) wrapped(words, 0);
    }

    ProgramReach take() { return std::move(reach_); }

private:
    // A program and those it runs of its words, as a wrapper does ("nice bash x").
    void wrapped(const std::vector<std::string>& words, int depth) {
        if (words.empty()) return;
        program(words.front());
        const WordsRun run = wordsRunBy(words);
        reach_.unread = reach_.unread || (depth >= kMaxWrappers && !run.commands.empty());
        if (depth < kMaxWrappers)
            for (const std::vector<std::string>& command : run.commands) wrapped(command, depth + 1);
    }

    // A pager of git's that pages in turn starts the first pager its
    // variables name, or less: delta and bat, wherever they are reached.
    void pagerOf(const std::string& name) {
        std::vector<const char*> variables;
        if (name == "delta") variables = {"DELTA_PAGER", "BAT_PAGER", "PAGER"};
        else if (name == "bat" || name == "batcat") variables = {"BAT_PAGER", "PAGER"};
        else return;
        if (!pagersFollowed_.insert(name).second) return;
        for (const char* variable : variables)
            if (const auto value = knownValue(environment_, variable); value && !value->empty()) commandLine(*value);
        program("less");
    }

    // The kernel runs a script by the interpreter its "#!" line names, with
    // the rest of the line as one argument.
    void interpreterOf(const ProgramLocation& script, int depth) {
        const auto line = hashBangLine(script.file);
        if (!line || depth >= kMaxInterpreters) {
            reach_.unread = reach_.unread || !line || !line->empty();
            return;
        }
        std::string_view text = *line;
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        if (text.empty()) return;
        const size_t end = std::min(text.find_first_of(" \t"), text.size());
        const std::string_view interpreter = text.substr(0, end);
        std::string_view argument = text.substr(end);
        argument.remove_prefix(std::min(argument.find_first_not_of(" \t"), argument.size()));
        while (!argument.empty() && std::string_view(" \t\r").find(argument.back()) != std::string_view::npos)
            argument.remove_suffix(1);
        // A relative one is found from wherever the program is started.
        if (!interpreter.starts_with('/')) {
            reach_.unread = true;
            return;
        }
        program(interpreter, depth + 1);
        if (baseName(interpreter) == "env") envProgram(argument, depth + 1);
    }

    // env runs the first of its words that is no option or assignment,
    // found along the PATH; "-S" splits its one argument into words.
    void envProgram(std::string_view argument, int depth) {
        std::vector<std::string> words{std::string(argument)};
        if (argument.starts_with("-S")) {
            words.clear();
            everyPiece(argument.substr(2), " \t", [&](std::string_view word) {
                if (!word.empty()) words.emplace_back(word);
                return true;
            });
        }
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "-" || word == "-i" || word == "--ignore-environment" || word == "-0" || word == "--null" ||
                word.starts_with("-u") || word.starts_with("--unset")) {
                if (word == "-u" || word == "--unset") ++i;
                continue;
            }
            if (word.starts_with('-')) break;  // another option: not followed
            // A variable the script sets for its own interpreter.
            if (word.find('=') != std::string::npos) continue;
            program(word, depth);
            return;
        }
        reach_.unread = true;
    }

    const AgentEnvironment& environment_;
    std::optional<std::string> path_;
    fs::path folder_;
    std::map<std::string, std::optional<ProgramLocation>> located_;
    std::set<fs::path> followed_;
    std::set<std::string> pagersFollowed_;
    ProgramReach reach_;
};

// The git commands that page their output whatever the settings say.
constexpr std::array<std::string_view, 10> kPaged{"log",      "show", "diff",  "grep",   "blame",
                                                  "shortlog", "branch", "tag", "reflog", "whatchanged"};

void gitStarts(const std::vector<std::string>& words, const GitReadPrograms& git, bool remote,
               const AgentEnvironment& environment, Reach& reach) {
    // git hands a pager with shell syntax to the shell it was built with.
    reach.program("/bin/sh");
    const std::string command = words.size() > 1 ? words[1] : "";
    const bool paged = isOneOf(std::string_view(command), kPaged) ||
                       std::find(git.pagedCommands.begin(), git.pagedCommands.end(), command) != git.pagedCommands.end();
    if (paged) {
        std::vector<std::string> pagers = git.pagers;
        for (const char* name : {"GIT_PAGER", "PAGER"})
            if (const auto value = knownValue(environment, name); value && !value->empty()) pagers.push_back(*value);
        pagers.emplace_back("less");
        for (const std::string& pager : pagers) reach.commandLine(pager);
    }
    const bool signatures = git.showsSignatures || std::any_of(words.begin(), words.end(), [](const std::string& word) {
                                return word == "--show-signature" || word.find("%G") != std::string::npos;
                            });
    if (signatures) {
        reach.program("gpg");
        for (const std::string& signer : git.signers) reach.commandLine(signer);
    }
    for (const std::string& line : git.commands) reach.commandLine(line);
    if (remote) reach.program("ssh");
}

}  // namespace

std::vector<std::string> ProgramReach::names() const {
    std::vector<std::string> names;
    for (const ReachedProgram& program : programs)
        if (std::find(names.begin(), names.end(), program.name) == names.end()) names.push_back(program.name);
    return names;
}

ProgramReach programReach(const std::vector<std::string>& words, const GitReadPrograms& git, bool remote,
                          const AgentEnvironment& environment, const fs::path& folder) {
    Reach reach(environment, folder);
    if (words.empty()) return reach.take();
    reach.program(words.front());
    const std::string program(baseName(words.front()));
    auto anyWord = [&](auto test) { return std::any_of(words.begin() + 1, words.end(), test); };
    if (program == "git") {
        gitStarts(words, git, remote, environment, reach);
    } else if (program == "fd" || program == "fdfind") {
        // fd -l lists what it finds with ls.
        if (anyWord([](const std::string& word) { return clusterHolds(word, "l") || abbreviates(word, "list-details"); }))
            reach.program("ls");
    } else if (program == "file") {
        // file -z looks into compressed files through their programs.
        if (anyWord([](const std::string& word) {
                return clusterHolds(word, "zZ") || abbreviates(word, "uncompress") ||
                       abbreviates(word, "uncompress-noreport");
            }))
            for (const char* decompressor : {"gzip", "bzip2", "xz", "zstd", "lzip"}) reach.program(decompressor);
    }
    return reach.take();
}

}  // namespace quillaro
