/*
 * Answers questions about processes from the text files and links below /proc. The small readers
 * (stat, comm, cmdline, exe) return nullopt when a process is gone or closed to this user, and the
 * larger questions are built on them: identity is tested by name, and the ancestor walks climb
 * from parent to parent. A process can end between two reads, so each step copes with an absent
 * answer. The only state shared between calls is the table of canInterrupt() answers, guarded by
 * cacheLock.
 */
#include "core/service/process_probe.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <map>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/service/host_app.h"

namespace quillaro {
namespace {

// The lower-case words that name each agent's process.
std::span<const std::string_view> agentWords(AgentKind agent) {
    static constexpr std::array<std::string_view, 1> claude{"claude"};
    static constexpr std::array<std::string_view, 1> codex{"codex"};
    static constexpr std::array<std::string_view, 1> cursor{"cursor"};
    // Either word is enough: namesAgent() stops at the first one it finds.
    static constexpr std::array<std::string_view, 2> antigravity{"antigravity", "gemini"};
    switch (agent) {
        case AgentKind::claude: return claude;
        case AgentKind::codex: return codex;
        case AgentKind::cursor: return cursor;
        case AgentKind::antigravity: return antigravity;
    }
    // Reached only by a value outside the enumeration; with no words, namesAgent() then matches
    // nothing.
    return {};
}

// Arguments of agent processes whose turn a signal must not end: servers
// that other programs drive.
constexpr std::array<std::string_view, 3> kServerArguments{"app-server", "exec-server", "stream-json"};
// The command-line tool that the Claude desktop application runs itself.
constexpr std::string_view kDesktopClaudeTool = "/Application Support/Claude/claude-code/";

// The path of one of a process's files below /proc. Made without printf,
// whose first use costs the hook helper pages of its own.
std::string procFile(pid_t pid, std::string_view leaf) {
    return "/proc/" + std::to_string(pid) + "/" + std::string(leaf);
}

std::optional<std::string> readProcFile(pid_t pid, const char* leaf) {
    // Process ids start at 1, so zero and negative values are refused before a path is made of
    // them.
    if (pid < 1) return std::nullopt;
    auto data = readFile(procFile(pid, leaf));
    if (!data.ok()) return std::nullopt;
    return std::move(*data);
}

std::optional<ProcessProbe::Stat> readStat(pid_t pid) {
    auto text = readProcFile(pid, "stat");
    if (!text) return std::nullopt;
    return ProcessProbe::parseStat(*text);
}

std::string_view baseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool namesAgent(std::string_view name, AgentKind agent) {
    // The word may stand anywhere in the name, so "Codex-beta" is lowered to "codex-beta" and
    // names Codex. Callers pass base names of paths, as a folder called "claude" would otherwise
    // match too.
    std::string lower = asciiLowercased(name);
    for (std::string_view word : agentWords(agent))
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// Whether the process is the agent, given its short name: that first, as it
// costs nothing more, then argv[0], then the executable.
bool isAgentNamed(pid_t pid, std::string_view shortName, AgentKind agent) {
    if (namesAgent(shortName, agent)) return true;
    if (auto args = ProcessProbe::arguments(pid); args && !args->empty() && namesAgent(baseName(args->front()), agent))
        return true;
    if (auto executable = ProcessProbe::path(pid); executable && namesAgent(baseName(*executable), agent)) return true;
    return false;
}

bool contains(std::span<const std::string> items, std::string_view wanted) {
    for (const auto& item : items)
        if (item == wanted) return true;
    return false;
}

}  // namespace

// "pid (comm) state ppid … starttime …". The name may hold spaces and
// parentheses, so fields are counted after the last ")".
std::optional<ProcessProbe::Stat> ProcessProbe::parseStat(std::string_view text) {
    size_t open = text.find('(');
    // The last ")" closes the name: in "42 (a) b) S 7 …" the name is "a) b", field 3 is "S" and
    // field 4, the parent, is 7. Taking the first ")" would shift the later fields.
    size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    Stat fields;
    fields.name = std::string(text.substr(open + 1, close - open - 1));
    bool haveParent = false, haveStart = false;
    // Field 3 (state) is the first after the name.
    for (int field = 3; !rest.empty() && field <= 22;) {
        size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        size_t end = rest.find(' ');
        // When no space follows, end is npos and substr takes all that is left.
        std::string_view token = rest.substr(0, end);
        const char* last = token.data() + token.size();
        if (field == 4) haveParent = std::from_chars(token.data(), last, fields.parent).ec == std::errc();
        if (field == 22) haveStart = std::from_chars(token.data(), last, fields.startTime).ec == std::errc();
        rest.remove_prefix(token.size());
        ++field;
    }
    // Text cut off before field 22 is refused as a whole, so a caller does not mistake the default
    // zeros for a real parent or start time.
    if (!haveParent || !haveStart) return std::nullopt;
    return fields;
}

std::vector<std::string> ProcessProbe::parseArguments(std::string_view area) {
    std::vector<std::string> args;
    // A last piece without its zero byte is kept: a process that rewrote its
    // title leaves it that way.
    while (!area.empty()) {
        size_t zero = area.find('\0');
        // With no zero byte left, zero is npos and the whole rest becomes the last argument. Two
        // zero bytes in a row give an empty argument, which keeps the later ones in their places.
        args.push_back(repairUTF8(area.substr(0, zero)));
        if (zero == std::string_view::npos) break;
        area.remove_prefix(zero + 1);
    }
    return args;
}

bool ProcessProbe::isAlive(pid_t pid) {
    if (pid < 1) return false;
    // Signal 0 sends nothing and only tests for existence. EPERM means that the process is there
    // but belongs to someone this user may not signal.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool ProcessProbe::isRunning(pid_t pid, AgentKind agent) { return isAlive(pid) && isAgent(pid, agent); }

namespace {

// canInterrupt's answers by process and start time, so that a reused process
// id is asked again. Processes that ended are let go once there are more
// answers than agents run at once, so the table never grows with time.
constexpr size_t kKeptAnswersBeforePruning = 32;
// Guards interruptible. It is not held while canInterrupt() reads a process's arguments and path.
std::mutex cacheLock;
std::map<std::pair<pid_t, uint64_t>, bool> interruptible;

// The caller must hold cacheLock. A process that is gone has no start time, and a reused id has
// another one; both differ from the key, so the entry is dropped.
void forgetEndedProcesses() {
    std::erase_if(interruptible, [](const auto& entry) {
        return ProcessProbe::startTime(entry.first.first) != entry.first.second;
    });
}

}  // namespace

size_t ProcessProbe::keptInterruptAnswers() {
    std::lock_guard lock(cacheLock);
    return interruptible.size();
}

// Works out an answer once for a process and start time, then serves it from the table. The key
// can leave out the agent, because past the first check the answer depends on the process alone.
// Two threads may both miss and work it out twice; the later one simply stores its answer over the
// first.
bool ProcessProbe::canInterrupt(pid_t pid, AgentKind agent) {
    if (pid < 1 || agent == AgentKind::cursor || agent == AgentKind::antigravity) return false;
    auto started = startTime(pid);
    // Without a start time a reused id could not be told apart, so such an answer is neither
    // looked up nor kept.
    if (started) {
        std::lock_guard lock(cacheLock);
        if (auto found = interruptible.find({pid, *started}); found != interruptible.end()) return found->second;
    }
    bool answer = true;
    auto args = arguments(pid).value_or(std::vector<std::string>{});
    // An argument must equal a server word in full: "app-server" turns the answer to false,
    // "--app-server" does not.
    for (std::string_view server : kServerArguments)
        if (contains(args, server)) answer = false;
    if (answer && path(pid).value_or("").find(kDesktopClaudeTool) != std::string::npos) answer = false;
    if (started) {
        std::lock_guard lock(cacheLock);
        // Pruning starts when 32 answers are held and a further one is to be stored. It removes
        // ended processes only, so the table can pass 32 while more are alive.
        if (interruptible.size() >= kKeptAnswersBeforePruning) forgetEndedProcesses();
        interruptible[{pid, *started}] = answer;
    }
    return answer;
}

bool ProcessProbe::canStop(AgentKind agent) { return agent == AgentKind::claude || agent == AgentKind::codex; }

std::optional<bool> ProcessProbe::editorRunning(AgentKind agent) {
    auto editor = HostApp::editorId(agent);
    if (!editor) return std::nullopt;
    // Scans the processes of all users. One whose executable link can't be read is passed over, so
    // false means that no readable process was the editor.
    for (pid_t pid : allProcessIds())
        if (auto executable = path(pid); executable && HostApp::forExecutable(*executable) == editor) return true;
    return false;
}

bool ProcessProbe::codexAppRunning() { return false; }

std::optional<pid_t> ProcessProbe::parent(pid_t pid) {
    // This process's own parent needs no trip through /proc.
    if (pid == ::getpid()) {
        pid_t up = ::getppid();
        // getppid() gives 0 when the parent lies outside this process's pid namespace; that counts
        // as no parent.
        return up >= 1 ? std::optional<pid_t>(up) : std::nullopt;
    }
    auto fields = readStat(pid);
    if (!fields || fields->parent < 1) return std::nullopt;
    return fields->parent;
}

std::optional<std::string> ProcessProbe::name(pid_t pid) {
    auto text = readProcFile(pid, "comm");
    if (!text || text->empty()) return std::nullopt;
    // The kernel ends comm with a newline, which is not part of the name.
    if (text->back() == '\n') text->pop_back();
    return repairUTF8(*text);
}

std::optional<std::string> ProcessProbe::path(pid_t pid) {
    if (pid < 1) return std::nullopt;
    char buffer[4096];
    // readlink() adds no terminating zero, so the length it returns must bound the text.
    ssize_t n = ::readlink(procFile(pid, "exe").c_str(), buffer, sizeof buffer);
    if (n < 1) return std::nullopt;
    std::string_view target(buffer, static_cast<size_t>(n));
    // A replaced or removed executable still names its old path.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) target.remove_suffix(deleted.size());
    return repairUTF8(target);
}

std::optional<std::vector<std::string>> ProcessProbe::arguments(pid_t pid) {
    auto area = readProcFile(pid, "cmdline");
    if (!area) return std::nullopt;
    return parseArguments(*area);
}

std::optional<uint64_t> ProcessProbe::startTime(pid_t pid) {
    auto fields = readStat(pid);
    if (!fields) return std::nullopt;
    return fields->startTime;
}

std::vector<pid_t> ProcessProbe::allProcessIds() {
    std::vector<pid_t> ids;
    DIR* proc = ::opendir("/proc");
    if (!proc) return ids;
    while (const dirent* entry = ::readdir(proc)) {
        std::string_view name(entry->d_name);
        pid_t pid = 0;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole entry name must be a number: "42" is taken, while "self" and "4x" are not.
        if (ec == std::errc() && end == name.data() + name.size() && pid >= 1) ids.push_back(pid);
    }
    ::closedir(proc);
    return ids;
}

bool ProcessProbe::anyRunning(AgentKind agent) {
    const uid_t self = ::getuid();
    for (pid_t pid : allProcessIds()) {
        struct stat info {};
        const std::string folder = "/proc/" + std::to_string(pid);
        // The owner of the /proc folder is the process's effective user. This test is cheaper than
        // isAgent(), so it comes first, and it also skips processes that ended after the listing.
        if (::stat(folder.c_str(), &info) != 0 || info.st_uid != self) continue;
        if (isAgent(pid, agent)) return true;
    }
    return false;
}

bool ProcessProbe::isAgent(pid_t pid, AgentKind agent) {
    return isAgentNamed(pid, name(pid).value_or(""), agent);
}

// Starts from the parent of pid and tests one ancestor per step. With maxSteps 2, the parent and
// the grandparent are tested and nothing above them.
std::optional<pid_t> ProcessProbe::agentAncestor(pid_t pid, AgentKind agent, int maxSteps) {
    if (maxSteps < 1) return std::nullopt;
    auto up = parent(pid);
    // One read of each ancestor's stat gives both its name and the next step up.
    for (int step = 0; step < maxSteps; ++step) {
        if (!up || *up <= 1) return std::nullopt;
        auto fields = readStat(*up);
        // When stat can't be read the name is empty, which matches no word, but argv[0] and the
        // executable are still tried before the walk gives up.
        if (isAgentNamed(*up, fields ? std::string_view(fields->name) : std::string_view(), agent)) return *up;
        if (!fields || fields->parent < 1) return std::nullopt;
        up = fields->parent;
    }
    return std::nullopt;
}

// The same climb as agentAncestor(), but judged by the executable alone. An ancestor whose path
// can't be read or is not in the table is stepped over, so a shell between the agent and its
// terminal does not end the walk.
std::optional<std::string> ProcessProbe::hostBundleId(pid_t agentPid, int maxSteps) {
    pid_t current = agentPid;
    for (int step = 0; step < maxSteps; ++step) {
        auto up = parent(current);
        if (!up || *up <= 1) return std::nullopt;
        current = *up;
        if (auto executable = path(current))
            if (auto id = HostApp::forExecutable(*executable)) return std::string(*id);
    }
    return std::nullopt;
}

bool ProcessProbe::isHeadless(pid_t pid, AgentKind agent) {
    auto args = arguments(pid).value_or(std::vector<std::string>{});
    // The program name goes first, or for Codex it would be taken for the subcommand.
    if (!args.empty()) args.erase(args.begin());
    return isHeadless(args, agent);
}

bool ProcessProbe::isHeadless(const std::vector<std::string>& arguments, AgentKind agent) {
    switch (agent) {
        case AgentKind::claude:
            return contains(arguments, "-p") || contains(arguments, "--print");
        case AgentKind::codex:
            // Looks for the first argument that is neither an option nor the value of one. {"-p",
            // "e", "resume"} skips "e" as the value of "-p" and stops at "resume", so it is not
            // headless; {"-c", "x=1", "exec"} is.
            for (size_t i = 0; i < arguments.size(); ++i) {
                const std::string& arg = arguments[i];
                if (arg == "-c" || arg == "--config" || arg == "-p" || arg == "--profile") {
                    ++i;  // the option's value
                    continue;
                }
                // Other options are skipped alone, so a separate value after one of them counts as
                // the subcommand.
                if (arg.starts_with("-")) continue;
                return arg == "exec" || arg == "e";
            }
            return false;
        case AgentKind::cursor:
        case AgentKind::antigravity:
            return false;
    }
    return false;
}

}  // namespace quillaro
