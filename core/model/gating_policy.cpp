#include "core/model/gating_policy.h"

#include <algorithm>
#include <array>

#include "core/base/text.h"

namespace quillaro {
namespace {

// Characters that chain, pipe, redirect, substitute, escape or group.
constexpr std::string_view kMetacharacters = ";&|><`$()\n\\{}";

// Longest command (in characters) that may still count as read-only.
constexpr size_t kMaxReadOnlyLength = 399;

// Options that write files or run other programs. Words are compared
// lower-cased, so "-O" is caught as "-o". The last seven are find's other
// actions that run programs or write files.
constexpr std::array<std::string_view, 18> kWritingFlags{
    "-o", "-s", "--set", "-exec", "--delete", "-delete", "--in-place", "-i", "--ext-diff", "--textconv",
    "--open-files-in-pager", "-execdir", "-ok", "-okdir", "-fprint", "-fprint0", "-fprintf", "-fls"};

// Every option spelled from these writes or runs a program: "--output",
// "--output=f", "--output-directory", "--pre=cmd", "--exec-batch".
constexpr std::array<std::string_view, 3> kWritingStems{"--output", "--pre", "--exec"};

// Options of particular commands that write or run another program. The short
// letters count anywhere in a cluster ("-Hx", "-us", "-s2020-01-01"), the long
// names also abbreviated ("--se=…" is date's --set), as these commands read them.
struct CommandOptions {
    std::string_view command;
    std::string_view shortLetters;  // lower-cased
    std::array<std::string_view, 2> longNames;
};
constexpr std::array<CommandOptions, 6> kCommandOptions{{
    {"fd", "x", {"exec", "exec-batch"}},      // -x/-X run a command on the matches
    {"fdfind", "x", {"exec", "exec-batch"}},  // fd's name on Debian
    {"date", "s", {"set"}},                   // sets the system clock
    {"tree", "ro", {}},                       // -o writes a file; -R (with -H) writes into every folder
    {"file", "c", {"compile"}},               // -C writes a compiled magic file
    {"rg", "", {"hostname-bin"}},             // runs the named program for its hyperlinks
}};

constexpr std::array<std::string_view, 9> kBranchListingFlags{
    "-a", "-r", "-v", "-vv", "--list", "-l", "--show-current", "--all", "--remotes"};
constexpr std::array<std::string_view, 2> kRemoteListingFlags{"-v", "--verbose"};

template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& table) {
    return std::find(table.begin(), table.end(), word) != table.end();
}

std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The word as the shell passes it on: quotes are removed, so "-x" and
// --out'put'=f are the options they spell.
std::string withoutQuotes(std::string_view word) {
    std::string bare;
    for (char c : word)
        if (c != '"' && c != '\'') bare += c;
    return bare;
}

// Whether one lower-cased word after `command` is an option that writes or runs a program.
bool writesOrRuns(std::string_view command, std::string_view rawWord) {
    const std::string word = withoutQuotes(rawWord);
    if (!word.starts_with('-')) return false;
    if (isOneOf(word, kWritingFlags)) return true;
    for (std::string_view stem : kWritingStems)
        if (word.starts_with(stem)) return true;
    std::string_view name = std::string_view(word).substr(0, word.find('='));
    // The shell may expand a pattern in an option's name into a writing option.
    if (name.find_first_of("*?[") != std::string_view::npos) return true;
    for (const CommandOptions& options : kCommandOptions) {
        if (options.command != command) continue;
        if (name.starts_with("--")) {
            name.remove_prefix(2);
            for (std::string_view longName : options.longNames)
                if (!name.empty() && !longName.empty() && longName.starts_with(name)) return true;
        } else if (name.find_first_of(options.shortLetters, 1) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool startsWithCommand(std::string_view lowered, std::string_view command) {
    return lowered == command ||
           (lowered.starts_with(command) && lowered.size() > command.size() && lowered[command.size()] == ' ');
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

GatingPolicy::Verdict GatingPolicy::evaluate(const AgentEvent& event) const {
    if (event.decisionType != DecisionType::permission || paused) return Verdict::passThrough;
    // Claude Code's and Codex's permission requests always go to the user.
    if (event.agent == AgentKind::claude || event.agent == AgentKind::codex) return Verdict::ask;
    auto gate = gateCommands.find(event.agent);
    if (gate != gateCommands.end() && !gate->second) return Verdict::passThrough;
    // An MCP tool call's detail is the tool's input, not a shell command.
    if (!event.detail || event.toolName == "mcp") return Verdict::ask;
    return isReadOnly(*event.detail) ? Verdict::allowSilently : Verdict::ask;
}

bool GatingPolicy::isReadOnly(std::string_view command) const {
    const std::string_view text = trimmed(command);
    if (text.empty() || graphemeCount(text) > kMaxReadOnlyLength) return false;
    // Control characters too: a tab splits words for the shell but not below.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || kMetacharacters.find(static_cast<char>(c)) != std::string_view::npos)
            return false;

    const std::string lowered = asciiLowercased(text);
    const std::vector<std::string_view> words = splitAtSpaces(lowered);
    const std::string program = withoutQuotes(words.front());
    for (size_t i = 1; i < words.size(); ++i)
        if (writesOrRuns(program, words[i])) return false;

    auto onlyFrom = [&](const auto& table) {
        return std::all_of(words.begin() + 2, words.end(), [&](std::string_view word) { return isOneOf(word, table); });
    };
    // git branch lists, or creates, renames and deletes branches: only the
    // listing forms pass, whatever the prefixes say.
    if (startsWithCommand(lowered, "git branch")) return onlyFrom(kBranchListingFlags);
    // git remote -v add/remove/set-url… changes the remotes.
    if (startsWithCommand(lowered, "git remote") && !onlyFrom(kRemoteListingFlags)) return false;

    // Entries are taken as stored: one with an upper-case letter never matches.
    return std::any_of(safePrefixes.begin(), safePrefixes.end(),
                       [&](const std::string& prefix) { return startsWithCommand(lowered, prefix); });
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
