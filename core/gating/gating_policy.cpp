#include "core/gating/gating_policy.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "core/base/shell_words.h"
#include "core/base/text.h"
#include "core/gating/environment_risk.h"
#include "core/gating/folder_code.h"
#include "core/gating/git_repository_scan.h"
#include "core/gating/git_user_files.h"
#include "core/gating/program_lookup.h"
#include "core/gating/program_options.h"
#include "core/gating/program_reach.h"
#include "core/gating/program_user_files.h"
#include "core/gating/project_environment.h"
#include "core/gating/prompt_hooks.h"
#include "core/gating/rustup_toolchain.h"
#include "core/gating/shell_aliases.h"
#include "core/gating/shim_versions.h"
#include "core/gating/toolchain_files.h"
#include "core/gating/value_paths.h"
#include "core/gating/work_area.h"

namespace quillaro {
namespace {

// Characters that chain, pipe, redirect, substitute, escape or group.
constexpr std::string_view kMetacharacters = ";&|><`$()\n\\{}";

// Longest command (in characters) that may still count as read-only.
constexpr size_t kMaxReadOnlyLength = 399;

constexpr std::array<std::string_view, 9> kBranchListingFlags{
    "-a", "-r", "-v", "-vv", "--list", "-l", "--show-current", "--all", "--remotes"};
constexpr std::array<std::string_view, 2> kRemoteListingFlags{"-v", "--verbose"};

template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& table) {
    return std::find(table.begin(), table.end(), word) != table.end();
}

// Whether the shell could turn a word with a pattern into words that begin
// otherwise than it does, as "*" into "--output=x": only a pattern at its
// start can, and a word that is itself an option may become another. A
// program with no option that writes or runs anything takes any such words.
bool patternMayBecomeOption(std::string_view program, const ShellWord& word) {
    if (hasNoWritingOption(program)) return false;
    return word.text.empty() || std::string_view("*?[^#~=-").find(word.text.front()) != std::string_view::npos;
}

// The words match an entry when they begin with the entry's words, compared
// as written: git matches its own commands case-sensitively, so "git STATUS"
// is no "git status" but whatever alias the repository gives that name. An
// entry that ends in an option ("npm -v", "git remote -v") asks for that
// option alone, and a later option can switch it off ("npm -v --no-version
// exec …"): it matches only the whole command.
bool matchesEntry(const std::vector<std::string>& words, std::string_view entry) {
    std::vector<std::string_view> entryWords;
    for (size_t start = 0; start < entry.size();) {
        const size_t end = std::min(entry.find(' ', start), entry.size());
        if (end > start) entryWords.push_back(entry.substr(start, end - start));
        start = end + 1;
    }
    if (entryWords.empty() || entryWords.size() > words.size()) return false;
    if (!std::equal(entryWords.begin(), entryWords.end(), words.begin())) return false;
    return !entryWords.back().starts_with('-') || words.size() == entryWords.size();
}

// git's own options before its command choose another repository, another
// configuration or a pager; "help" and "--help" open a manual page or a
// browser that the configuration names. `args` are lower-cased.
bool gitOnlyReads(const std::vector<std::string>& args) {
    if (args.size() < 2) return true;
    if (args[1].starts_with('-')) return args.size() == 2 && args[1] == "--version";
    if (args[1] == "help") return false;
    return std::none_of(args.begin() + 2, args.end(), [](const std::string& word) {
        return word.size() >= 3 && std::string_view("--help").starts_with(word);
    });
}

// git's own options before its command that only turn something off
// ("git --no-pager diff", "git -P log"): the command is read without them.
// Compared as written: "-p" turns the pager on.
void dropGitSwitchesOff(std::vector<std::string>& words) {
    static constexpr std::array<std::string_view, 6> kSwitchesOff{
        "--no-pager", "-P", "--no-optional-locks", "--no-replace-objects", "--no-lazy-fetch", "--no-advice"};
    auto command = words.begin() + 1;
    while (command != words.end() && isOneOf(*command, kSwitchesOff)) ++command;
    words.erase(words.begin() + 1, command);
}

// date sets the clock with -s, --set or a plain operand ("date 010100002030");
// it only reads with these options and "+FORMAT" words. Letters keep their case.
bool dateOnlyReads(const std::vector<std::string>& words) {
    constexpr std::string_view kFlags = "uR";
    constexpr std::string_view kTakingArgument = "dfr";  // the rest of the word, or the next word
    constexpr std::array<std::string_view, 7> kLongFlags{"--utc", "--universal", "--rfc-email", "--debug",
                                                         "--resolution", "--help", "--version"};
    constexpr std::array<std::string_view, 4> kLongTakingArgument{"--date", "--file", "--reference", "--rfc-3339"};
    for (size_t i = 1; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (word.starts_with('+')) continue;
        if (word.starts_with("--")) {
            std::string_view name = word.substr(0, word.find('='));
            if (isOneOf(name, kLongTakingArgument)) {
                if (name.size() == word.size()) ++i;
                continue;
            }
            if (name == "--iso-8601" || (name.size() == word.size() && isOneOf(name, kLongFlags))) continue;
            return false;
        }
        if (word.size() < 2 || word[0] != '-') return false;
        for (size_t j = 1; j < word.size(); ++j) {
            if (kFlags.find(word[j]) != std::string_view::npos) continue;
            if (word[j] == 'I') break;  // -I takes the rest of the word as its precision
            if (kTakingArgument.find(word[j]) == std::string_view::npos) return false;
            if (j + 1 == word.size()) ++i;
            break;
        }
    }
    return true;
}

// The one simple command of a line the shell runs, when its text may be a
// read: short, no metacharacter or control character, no comment, history,
// redirection, or more than one command.
std::optional<std::vector<ShellWord>> readOnlyLine(std::string_view command) {
    // Only what the shell itself passes over at the ends: a no-break space
    // or a vertical tab there is part of a word to the shell, and a tab
    // completes a word in an interactive one.
    std::string_view text = command;
    while (!text.empty() && std::string_view(" \n").find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    while (!text.empty() && std::string_view(" \n").find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    if (text.empty() || graphemeCount(text) > kMaxReadOnlyLength) return std::nullopt;
    // Control characters too: typed into the agent's interactive shell a tab
    // completes ("-<TAB>-output" becomes "--output"), where a script's shell
    // would split the words.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || kMetacharacters.find(static_cast<char>(c)) != std::string_view::npos)
            return std::nullopt;

    ShellScript script = readShellScript(text);
    // A comment is passed over by bash and read as words by an interactive zsh.
    if (!script.complete || script.expandsHistory || !script.comments.empty() || script.commands.size() != 1)
        return std::nullopt;
    ShellCommand& line = script.commands.front();
    if (!line.redirections.empty() || line.words.empty()) return std::nullopt;
    return std::move(line.words);
}

// The words of a command as its program receives them, when they only
// read: no expansion, no pattern that may become an option, no option that
// writes or runs another program, and they start with the words of one of
// `prefixes`.
std::optional<std::vector<std::string>> wordsOnlyRead(const std::vector<ShellWord>& line,
                                                      const std::vector<std::string>& prefixes) {
    // By its name: "/usr/bin/git" under a user's own prefix is git too.
    const std::string program(baseName(line.front().text));
    std::vector<std::string> words;
    for (const ShellWord& word : line) {
        if (word.expands || (word.hasPattern && patternMayBecomeOption(program, word))) return std::nullopt;
        words.push_back(word.text);
    }

    if (program == "git") dropGitSwitchesOff(words);
    // Options are compared lower-cased: "-O" is caught as "-o".
    std::vector<std::string> args;
    for (const std::string& word : words) args.push_back(asciiLowercased(word));
    for (size_t i = 1; i < words.size(); ++i)
        if (optionWritesOrRuns(program, words[i])) return std::nullopt;
    if (program == "date" && !dateOnlyReads(words)) return std::nullopt;
    if (program == "git") {
        if (!gitOnlyReads(args)) return std::nullopt;
        // git branch lists, or creates, renames and deletes branches; git
        // remote -v add/remove/set-url… changes the remotes. Only their
        // listing forms pass, and git branch's whatever the prefixes say.
        const bool branch = words.size() > 1 && words[1] == "branch";
        if (branch || (words.size() > 1 && words[1] == "remote")) {
            auto listing = [&](const auto& table) {
                return std::all_of(args.begin() + 2, args.end(),
                                   [&](const std::string& word) { return isOneOf(word, table); });
            };
            if (!(branch ? listing(kBranchListingFlags) : listing(kRemoteListingFlags))) return std::nullopt;
            if (branch && words.front() == "git") return words;
        }
    }
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) { return matchesEntry(words, prefix); }))
        return std::nullopt;
    return words;
}

// Whether the shell, started in `folder`, runs `word` as a program from
// outside the work area: one the agent cannot have written there itself.
// `location` is where PATH finds it.
bool runsProgramFromOutside(std::string_view word, const std::optional<ProgramLocation>& location,
                            const WorkArea& area) {
    if (word.find('/') == std::string_view::npos && isShellBuiltin(word)) return true;
    return location && !area.holds(location->file);
}

// A version manager's proxy or shim runs the toolchain or version it
// chooses for the folder, and some install it first when it is missing;
// rustup's proxies take one named as "+toolchain" first (`given`).
bool chosenToolchainMayRunOrInstall(const std::filesystem::path& file, std::string_view given,
                                    const std::filesystem::path& folder, const AgentEnvironment& environment,
                                    const WorkArea& area, FileReads& reads) {
    return rustupToolchainMayRunOrInstall(file, folder, area, environment, reads, given) ||
           shimVersionMayRunOrInstall(file, folder, area, environment, reads);
}

// Whether git, running `words`, may reach a remote (and start what it runs
// to reach one: GIT_SSH_COMMAND, core.sshCommand): any command but those
// that only read the repository itself.
bool gitMayReachRemote(const std::vector<std::string>& words) {
    static constexpr std::array<std::string_view, 26> kLocal{
        "status", "diff", "log", "show", "branch", "rev-parse", "ls-files", "blame", "shortlog", "describe",
        "grep", "tag", "reflog", "cat-file", "ls-tree", "--version", "name-rev", "for-each-ref", "show-ref",
        "count-objects", "check-ignore", "check-attr", "rev-list", "merge-base", "whatchanged", "version"};
    if (words.size() < 2) return false;
    if (words[1] == "remote")
        return !std::all_of(words.begin() + 2, words.end(), [](const std::string& w) { return isOneOf(w, kRemoteListingFlags); });
    return !isOneOf(std::string_view(words[1]), kLocal);
}

// The work area around the command's folder; absent for a folder that is
// relative, missing or no folder.
std::optional<WorkArea> workAreaOf(const std::string& workingFolder, const std::vector<std::string>& workspaceRoots,
                                   const AgentEnvironment& environment) {
    std::error_code error;
    const std::filesystem::path given(workingFolder);
    if (!given.is_absolute()) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::canonical(given, error);
    if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    return WorkArea(folder, workspaceRoots, environmentValue(environment, "HOME").value_or(""));
}

// The files beside a command may make it run a program, and the agent can
// write them with its own edit tool, which no shell hook sees: the program
// itself or one it starts (a pager, a script's interpreter), found on a PATH
// that leads into the work area; the environment, where it names files there
// or loads code, for each program the read reaches; the per-user files of
// what it starts, linked there; the folder's files a program runs as code;
// the settings of the repository around; a version manager's toolchain
// file, and the toolchain or version it chooses. The programs the read
// reaches go into `reach`; the version managers' files are read once into
// `reads` for every look of a judgement.
bool surroundingsMayRunProgram(const std::vector<std::string>& words, const WorkArea& area,
                               const AgentEnvironment& environment, FileReads& reads, ProgramReach& reach) {
    const std::filesystem::path& folder = area.folder();
    const std::string program(baseName(words.front()));
    // Every entry, not only those before the program: what it starts later
    // (git's pager and gpg, a shim's interpreter) is found along all of it.
    if (!environmentValue(environment, "PATH")) return true;
    const bool git = program == "git";
    // What the user's git settings have a read start, with the repository's doubt.
    GitReadPrograms gitPrograms;
    bool repositoryDoubt = false;
    if (git) {
        const auto files = gitUserFiles(environment);
        const auto variable = [&](std::string_view name) { return knownValue(environment, name); };
        repositoryDoubt = !files || repositoryMayRunProgram(folder, *files, area, variable, &gitPrograms);
    }
    const bool remote = git && gitMayReachRemote(words);
    reach = programReach(words, gitPrograms, remote, environment, folder);
    if (repositoryDoubt || reach.unread) return true;
    const std::vector<std::string> names = reach.names();
    if (environmentMayRunProgram(environment, names, area, remote)) return true;
    if (userFilesMayRunProgram(names, environment, area, reads)) return true;
    if (!runsProgramFromOutside(words.front(), reach.programs.front().location, area)) return true;
    for (const ReachedProgram& started : reach.programs)
        if (started.location && area.holds(started.location->file)) return true;
    if (folderCodeMayRun(words, folder, area)) return true;
    if (toolchainNamesProgram(program, folder, area, reads, environment)) return true;
    const std::string_view given =
        words.size() > 1 && words[1].starts_with('+') ? std::string_view(words[1]).substr(1) : std::string_view();
    return std::any_of(reach.programs.begin(), reach.programs.end(), [&](const ReachedProgram& started) {
        return started.location && chosenToolchainMayRunOrInstall(started.location->file,
                                                                   &started == &reach.programs.front() ? given : "",
                                                                   folder, environment, area, reads);
    });
}

}  // namespace

const std::vector<std::string>& GatingPolicy::defaultSafePrefixes() {
    static const std::vector<std::string> prefixes{
        "ls", "pwd", "cat", "head", "tail", "wc", "echo", "which", "whoami", "date", "uname",
        "tree", "file", "stat", "du", "df", "git status", "git diff", "git log", "git show",
        "git branch", "git rev-parse", "git remote -v", "git ls-files", "grep", "rg", "fd",
        "node -v", "node --version", "npm -v", "python3 --version", "swift --version", "cargo --version"};
    return prefixes;
}

GatingPolicy GatingPolicy::defaults() {
    GatingPolicy policy;
    for (AgentKind agent : kAllAgents) policy.gateCommands[agent] = true;
    policy.safePrefixes = defaultSafePrefixes();
    return policy;
}

namespace {

// What decides a call before its folder is looked at: the verdict itself, or
// else the command as typed and the words of a read, to be judged with what
// surrounds them.
struct FirstLook {
    std::optional<GatingPolicy::Verdict> verdict;
    std::vector<ShellWord> typed;
    std::vector<std::string> words;
};

FirstLook firstLook(const GatingPolicy& policy, const AgentEvent& event, const std::optional<std::string>& workingFolder) {
    using Verdict = GatingPolicy::Verdict;
    if (event.decisionType != DecisionType::permission || policy.paused) return {Verdict::passThrough, {}, {}};
    // Claude Code's and Codex's permission requests always go to the user.
    if (event.agent == AgentKind::claude || event.agent == AgentKind::codex) return {Verdict::ask, {}, {}};
    auto gate = policy.gateCommands.find(event.agent);
    if (gate != policy.gateCommands.end() && !gate->second) return {Verdict::passThrough, {}, {}};
    // An MCP tool call's detail is the tool's input, not a shell command.
    if (!event.detail || event.toolName == "mcp" || !workingFolder) return {Verdict::ask, {}, {}};
    auto typed = readOnlyLine(*event.detail);
    auto words = typed ? wordsOnlyRead(*typed, policy.safePrefixes) : std::nullopt;
    if (!words) return {Verdict::ask, {}, {}};
    return {std::nullopt, std::move(*typed), std::move(*words)};
}

// The words of each way the agent's interactive shell may run a read: as
// typed, and with its first word replaced by each alias of the user's
// shell, each of which must be a read too. Absent on doubt.
std::optional<std::vector<std::vector<std::string>>> wordsAsRun(const FirstLook& look, const GatingPolicy& policy,
                                                                const AgentEnvironment& environment,
                                                                const WorkArea& area, FileReads& reads,
                                                                PromptHooks& hooks) {
    std::vector<std::vector<std::string>> runs{look.words};
    std::vector<std::string> typed;
    for (const ShellWord& word : look.typed) typed.push_back(word.text);
    const auto replacements = aliasReplacements(typed, environment, area, reads, hooks);
    if (!replacements) return std::nullopt;
    for (const std::vector<std::string>& replacement : *replacements) {
        std::vector<ShellWord> line;
        for (const std::string& word : replacement) {
            ShellWord plain;
            plain.text = word;
            line.push_back(std::move(plain));
        }
        line.insert(line.end(), look.typed.begin() + 1, look.typed.end());
        auto words = wordsOnlyRead(line, policy.safePrefixes);
        if (!words) return std::nullopt;
        runs.push_back(std::move(*words));
    }
    return runs;
}

}  // namespace

GatingPolicy::Judgement GatingPolicy::judge(const AgentEvent& event, const std::optional<std::string>& workingFolder,
                                             const AgentEnvironment& given,
                                             const std::vector<std::string>& workspaceRoots) const {
    const FirstLook look = firstLook(*this, event, workingFolder);
    if (look.verdict) return {*look.verdict, std::nullopt};
    const auto area = workAreaOf(*workingFolder, workspaceRoots, given);
    if (!area) return {Verdict::ask, std::nullopt};
    FileReads reads;
    PromptHooks hooks;
    const auto runs = wordsAsRun(look, *this, given, *area, reads, hooks);
    if (!runs) return {Verdict::ask, std::nullopt};
    // The terminal's environment once the prompt hooks the start-up files
    // install ran for the folder: that is the one the command gets.
    const auto terminal = environmentAfterHooks(given, hooks, *area, reads);
    if (!terminal) return {Verdict::ask, std::nullopt};
    const AgentEnvironment& environment = *terminal;
    std::vector<ProgramReach> reaches(runs->size());
    bool doubt = false;
    for (size_t i = 0; i < runs->size(); ++i)
        doubt = surroundingsMayRunProgram((*runs)[i], *area, environment, reads, reaches[i]) || doubt;
    if (!doubt) return {Verdict::allowSilently, std::nullopt};
    const auto project = projectEnvironmentOnPath(environment, *area);
    if (!project) return {Verdict::ask, std::nullopt};
    // The project's own program runs: the command's, or one it starts.
    for (const ProgramReach& reach : reaches)
        for (const ReachedProgram& program : reach.programs)
            if (const auto folder = program.location ? project->folderOf(program.location->found) : std::nullopt;
                folder && area->holds(program.location->file))
                return {Verdict::ask, projectProgramNote(program.name, *folder)};
    // Asked because of the project's own environment when, without it on
    // PATH, the read would have been silent.
    ProgramReach without;
    for (const std::vector<std::string>& words : *runs)
        if (surroundingsMayRunProgram(words, *area, project->without, reads, without)) return {Verdict::ask, std::nullopt};
    return {Verdict::ask, projectEnvironmentNote(project->folders())};
}

GatingPolicy::Verdict GatingPolicy::evaluate(const AgentEvent& event, const std::optional<std::string>& workingFolder,
                                             const AgentEnvironment& environment,
                                             const std::vector<std::string>& workspaceRoots) const {
    return judge(event, workingFolder, environment, workspaceRoots).verdict;
}

bool GatingPolicy::isReadOnly(std::string_view command) const { return readOnlyWords(command).has_value(); }

std::optional<std::string> GatingPolicy::readOnlyProgram(std::string_view command) const {
    auto words = readOnlyWords(command);
    if (!words) return std::nullopt;
    return std::string(baseName(words->front()));
}

std::optional<std::vector<std::string>> GatingPolicy::readOnlyWords(std::string_view command) const {
    const auto line = readOnlyLine(command);
    if (!line) return std::nullopt;
    return wordsOnlyRead(*line, safePrefixes);
}

JSONValue toJSON(const GatingPolicy& policy) {
    return JSONObjectBuilder()
        .add("gateCommands", toJSON(policy.gateCommands))
        .add("safePrefixes", policy.safePrefixes)
        .add("paused", policy.paused)
        .build();
}

bool fromJSON(const JSONValue& value, GatingPolicy& policy) {
    GatingPolicy read;
    JSONObjectReader reader(value);
    reader.required("gateCommands", read.gateCommands).required("safePrefixes", read.safePrefixes).required("paused", read.paused);
    if (!reader.ok()) return false;
    policy = std::move(read);
    return true;
}

}  // namespace quillaro
