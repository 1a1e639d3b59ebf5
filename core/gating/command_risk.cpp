#include "core/gating/command_risk.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <unordered_map>

#include "core/base/text.h"
#include "core/gating/command_options.h"
#include "core/gating/given_code.h"
#include "core/gating/line_commands.h"
#include "core/gating/sql_risk.h"
#include "core/gating/store_risk.h"

namespace quillaro::CommandRisk {
namespace {

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// An option's value that turns it off: "--dry-run=false", "--delete-destination=no".
bool switchedOff(std::string_view value) {
    return isOneOf(asciiLowercased(value), {"none", "false", "no", "0", "off"});
}

// Whether the words of a space-separated list hold `word`.
bool listHolds(std::string_view list, std::string_view word) {
    if (word.empty()) return false;
    for (size_t at = list.find(word); at != std::string_view::npos; at = list.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
    }
    return false;
}

// A command's arguments from one word on, read as GNU programs and git read
// them: an option anywhere before "--", short letters combined in a cluster,
// long names cut to a prefix.
class Arguments {
public:
    Arguments(const LineCommand& command, size_t from) {
        bool ended = false;
        for (size_t i = from; i < command.words.size(); ++i) {
            const std::string& word = command.words[i];
            if (!ended && word == "--") {
                ended = true;
            } else if (!ended && word.size() >= 2 && word[0] == '-') {
                options_.push_back(word);
            } else {
                operands_.push_back(asciiLowercased(word));
                if (ended) ++afterEnd_;
            }
        }
    }

    bool has(std::string_view letters, std::initializer_list<std::string_view> longNames = {}) const {
        return std::any_of(options_.begin(), options_.end(), [&](std::string_view option) {
            return (!letters.empty() && clusterHolds(option, letters)) ||
                   std::any_of(longNames.begin(), longNames.end(),
                               [&](std::string_view name) { return abbreviates(option, name); });
        });
    }
    bool hasOption(std::string_view word) const { return std::find(options_.begin(), options_.end(), word) != options_.end(); }
    bool anyOption(bool (*test)(std::string_view)) const { return std::any_of(options_.begin(), options_.end(), test); }
    bool hasOperand(std::initializer_list<std::string_view> words) const {
        return std::any_of(operands_.begin(), operands_.end(), [&](const std::string& o) { return isOneOf(o, words); });
    }
    bool anyOperand(bool (*test)(std::string_view)) const {
        return std::any_of(operands_.begin(), operands_.end(), [&](const std::string& o) { return test(o); });
    }
    std::string_view firstOperand() const { return operands_.empty() ? std::string_view() : operands_.front(); }
    const std::vector<std::string>& operands() const { return operands_; }
    size_t operandsAfterEnd() const { return afterEnd_; }

private:
    std::vector<std::string_view> options_;
    std::vector<std::string> operands_;  // lower-cased
    size_t afterEnd_ = 0;
};

Arguments argumentsOf(const LineCommand& command) { return Arguments(command, command.program + 1); }

// The values an option is given: "-C dir", "-Cdir", "--directory dir",
// "--directory=dir", the letter ending a cluster ("-sSLo file"); `name`
// empty for an option of one letter only.
std::vector<std::string_view> optionValues(const LineCommand& c, char letter, std::string_view name) {
    const std::string shortName{'-', letter};
    const std::string longName = name.empty() ? shortName : "--" + std::string(name);
    const auto endsCluster = [letter](std::string_view word) {
        return word.size() > 2 && word[0] == '-' && word.back() == letter &&
               std::all_of(word.begin() + 1, word.end(), [](char ch) {
                   return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
               });
    };
    std::vector<std::string_view> values;
    for (size_t w = c.program + 1; w < c.words.size(); ++w) {
        const std::string_view word = c.words[w];
        if ((word == shortName || word == longName || endsCluster(word)) && w + 1 < c.words.size())
            values.push_back(c.words[++w]);
        else if (!name.empty() && word.starts_with(longName + "="))
            values.push_back(word.substr(longName.size() + 1));
        else if (word.starts_with(shortName) && word.size() > 2 && !word.starts_with("--"))
            values.push_back(word.substr(2));
    }
    return values;
}

// git's own command past its options ("git -C dir push" is push), with its arguments.
struct GitCommand {
    std::string name;
    Arguments arguments;
};

std::optional<GitCommand> gitCommand(const LineCommand& command) {
    if (command.name != "git") return std::nullopt;
    for (size_t i = command.program + 1; i < command.words.size(); ++i) {
        const std::string& word = command.words[i];
        if (!word.starts_with('-')) return GitCommand{asciiLowercased(word), Arguments(command, i + 1)};
        if (isOneOf(word, {"-C", "-c", "--git-dir", "--work-tree", "--namespace", "--super-prefix", "--config-env",
                           "--attr-source"}))
            ++i;
    }
    return std::nullopt;
}

bool isBlockDevice(std::string_view path) {
    static constexpr std::array<std::string_view, 13> kDisks{
        "/dev/sd", "/dev/hd", "/dev/vd", "/dev/xvd", "/dev/nvme", "/dev/mmcblk", "/dev/disk",
        "/dev/rdisk", "/dev/loop", "/dev/dm-", "/dev/md", "/dev/mapper/", "/dev/sr"};
    return std::any_of(kDisks.begin(), kDisks.end(), [&](std::string_view disk) { return path.starts_with(disk); });
}

bool isAbsoluteOrHome(std::string_view path) { return path.starts_with('/') || path.starts_with('~'); }

bool runsAsAdmin(const LineCommand& c) { return isOneOf(c.name, {"sudo", "doas", "pkexec", "run0", "su", "runuser"}); }

// Whether any word after the program is a pattern the shell turns into names.
bool globsAnOperand(const LineCommand& c) {
    for (size_t w = c.program + 1; w < c.words.size(); ++w)
        if (c.globsAt(w)) return true;
    return false;
}

bool isDatabaseFile(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    for (std::string_view extension : {".db", ".sqlite", ".sqlite3", ".kdbx"})
        if (name.ends_with(extension)) return true;
    return false;
}

// A file whose loss is felt: a dotfile (".bashrc", ".env", ".git/config"
// is under one), a database, a file of the system's settings.
bool isValuableFile(std::string_view path) {
    if (path == "/dev/null" || path.empty()) return false;
    if (path.starts_with("/etc/")) return true;
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.starts_with('.') && part != "." && part != "..") return true;
        start = end + 1;
    }
    return isDatabaseFile(path);
}

// Programs that write over a file's or a disk's every byte before they let it go.
bool overwritesFully(std::string_view name) { return isOneOf(name, {"shred", "srm", "wipe", "scrub"}); }

bool deletesFiles(const LineCommand& c) {
    if (c.name == "rm") {
        const Arguments a = argumentsOf(c);
        // Many files at once: every name a pattern or a search gives it.
        if (isOneOf(c.via, {"find", "xargs", "parallel", "fd", "fdfind"}) || globsAnOperand(c)) return true;
        return a.has("rRf", {"recursive", "force"}) || a.anyOperand(isAbsoluteOrHome) || a.anyOperand(isValuableFile);
    }
    if (c.name == "find") return argumentsOf(c).hasOption("-delete");
    // "-n" is its dry run, wherever it stands in a cluster ("-an").
    if (c.name == "rsync") return !argumentsOf(c).has("n") &&
                                  argumentsOf(c).has("", {"delete", "del", "delete-before", "delete-during",
                                                          "delete-delay", "delete-after", "delete-excluded",
                                                          "remove-source-files"});
    // Emptying the trash deletes for good what was only set aside.
    if (c.name == "gio") {
        const Arguments a = argumentsOf(c);
        return a.firstOperand() == "remove" || (a.firstOperand() == "trash" && a.has("", {"empty"}));
    }
    // One given a disk wipes it (wipesDisk).
    if (overwritesFully(c.name)) return !argumentsOf(c).anyOperand(isBlockDevice);
    return isOneOf(c.name, {"rimraf", "del-cli", "unlink", "trash-empty", "trash-rm"});
}

// A file emptied or replaced without a question: "> f", ": > f",
// "truncate -s0 f", "cp /dev/null f", "ln -sf x f", "mv -f x f"; any
// command's output, "tee", "mv", "cp" or "install" over a file whose loss is
// felt; an edit in place of a database; an option that writes its output
// over a file ("sort -o", find's "-fprint").
bool emptiesOrReplacesFile(const LineCommand& c) {
    const bool writesFile = std::any_of(c.writes.begin(), c.writes.end(),
                                        [](const std::string& target) { return target != "/dev/null"; });
    const bool noProgram = c.program >= c.words.size();
    if (writesFile && (noProgram || isOneOf(c.name, {":", "true", "false"}))) return true;
    if (std::any_of(c.replaces.begin(), c.replaces.end(), isValuableFile)) return true;
    const Arguments a = argumentsOf(c);
    if (writesFile && c.name == "cat" && a.hasOperand({"/dev/null"})) return true;
    if (c.name == "truncate") return a.has("sr", {"size", "reference"});
    if (isOneOf(c.name, {"cp", "install"}) && a.hasOperand({"/dev/null"})) return true;
    if (c.name == "tee") return !a.has("a", {"append"}) && a.anyOperand(isValuableFile);
    if (isOneOf(c.name, {"mv", "cp", "install"}) && !a.operands().empty() && isValuableFile(a.operands().back()))
        return true;
    if (c.name == "sort") return a.has("o", {"output"});
    // A text editor's edit in place breaks a database's file. The first
    // operand is the editor's script.
    if (isOneOf(c.name, {"sed", "gsed", "perl"}) && a.has("i", {"in-place"}))
        return std::any_of(a.operands().begin() + std::min<size_t>(1, a.operands().size()), a.operands().end(),
                           [](const std::string& o) { return isDatabaseFile(o); });
    if (c.name == "find")
        return a.hasOption("-fprint") || a.hasOption("-fprint0") || a.hasOption("-fprintf") || a.hasOption("-fls");
    return isOneOf(c.name, {"ln", "mv"}) && a.has("f", {"force"});
}

bool downloadsAndRuns(const LineCommand& c) {
    return c.feedsInterpreter && isOneOf(c.name, {"curl", "wget", "fetch", "http", "https", "xh"});
}

bool runsPipedScript(const LineCommand& c) { return c.fedByPipe && readsProgramFromInput(c); }

bool forcePushes(const LineCommand& c) {
    auto git = gitCommand(c);
    return git && git->name == "push" && !git->arguments.has("n") &&
           (git->arguments.has("f", {"force", "force-with-lease", "force-if-includes", "mirror"}) ||
            git->arguments.anyOperand([](std::string_view o) { return o.starts_with('+'); }));
}

bool deletesRemoteBranches(const LineCommand& c) {
    auto git = gitCommand(c);
    return git && git->name == "push" && !git->arguments.has("n") &&
           (git->arguments.has("d", {"delete", "prune"}) ||
            git->arguments.anyOperand([](std::string_view o) { return o.size() > 1 && o.starts_with(':'); }));
}

bool throwsAwayChanges(const LineCommand& c) {
    auto git = gitCommand(c);
    if (!git) return false;
    const Arguments& a = git->arguments;
    if (git->name == "reset") return a.has("", {"hard"});
    if (git->name == "checkout") return a.operandsAfterEnd() > 0 || a.hasOperand({"."}) || a.has("f", {"force"});
    if (git->name == "restore") return !a.has("S", {"staged"}) || a.has("W", {"worktree"});
    if (git->name == "stash") return isOneOf(a.firstOperand(), {"clear", "drop"});
    if (git->name == "branch") return a.has("D") || (a.has("d", {"delete"}) && a.has("f", {"force"}));
    if (git->name == "switch") return a.has("f", {"discard-changes", "force"});
    if (git->name == "worktree") return isOneOf(a.firstOperand(), {"remove", "prune"}) && a.has("f", {"force"});
    if (git->name == "rm") return a.has("rf", {"force"});
    if (git->name == "submodule") return a.firstOperand() == "deinit" && a.has("f", {"force"});
    // Plumbing that writes the index's files over the work tree.
    if (git->name == "checkout-index") return a.has("f", {"force"}) && (a.has("a", {"all"}) || !a.operands().empty());
    if (git->name == "read-tree") return a.has("u") && a.has("", {"reset"});
    return false;
}

bool rewritesHistory(const LineCommand& c) {
    auto git = gitCommand(c);
    if (!git) return false;
    const Arguments& a = git->arguments;
    if (isOneOf(git->name, {"filter-repo", "filter-branch"})) return true;
    // Plumbing moves or deletes a ref without asking what it leaves behind.
    if (git->name == "update-ref") return true;
    if (git->name == "reflog") return isOneOf(a.firstOperand(), {"expire", "delete"});
    // Unreachable commits go at once, or sooner than the reflog would keep them.
    if (git->name == "gc") return a.anyOption([](std::string_view o) { return o.starts_with("--prune="); });
    // Every unreachable object, at once unless told to keep the recent.
    if (git->name == "prune") return !a.has("n");
    // A tag deleted or moved no longer marks the commit others know it by.
    if (git->name == "tag") return a.has("df", {"delete", "force"});
    // A branch moved by force leaves its commits behind: so does one made
    // anew over an existing name, at another commit, or renamed or copied
    // over one ("-M", "-C").
    if (git->name == "branch") return a.has("fMC", {"force"});
    if (git->name == "checkout") return a.has("B") && a.operands().size() >= 2;
    if (git->name == "switch") return a.has("C", {"force-create"}) && a.operands().size() >= 2;
    return false;
}

bool deletesUntracked(const LineCommand& c) {
    auto git = gitCommand(c);
    return git && git->name == "clean" && git->arguments.has("fdxX", {"force"});
}

bool changesPermissionsRecursively(const LineCommand& c) {
    return isOneOf(c.name, {"chmod", "chown", "chgrp", "setfacl"}) && argumentsOf(c).has("R", {"recursive"});
}

bool writesRaw(const LineCommand& c) {
    return isOneOf(c.name, {"dd", "dcfldd", "dc3dd"}) &&
           argumentsOf(c).anyOperand([](std::string_view o) { return o.starts_with("of=") && o != "of=/dev/null"; });
}

// A file system's maker by any of its names, and the wipers of whole disks.
bool wipesDisk(const LineCommand& c) {
    if (c.name.starts_with("mkfs") ||
        isOneOf(c.name,
                {"mke2fs", "mkdosfs", "mkntfs", "mkexfatfs", "mkudffs", "mkswap", "blkdiscard", "nwipe", "dwipe"}))
        return true;
    if (std::any_of(c.writes.begin(), c.writes.end(), isBlockDevice)) return true;
    const Arguments a = argumentsOf(c);
    if (overwritesFully(c.name)) return a.anyOperand(isBlockDevice);
    // ddrescue copies its first operand onto its second.
    if (c.name == "ddrescue") return a.operands().size() >= 2 && isBlockDevice(a.operands()[1]);
    return isOneOf(c.name, {"tee", "cp"}) && a.anyOperand(isBlockDevice);
}

bool isForkBomb(std::string_view line) {
    std::string packed;
    for (char ch : line)
        if (ch != ' ' && ch != '\t' && ch != '\n') packed += ch;
    return packed.find(":(){") != std::string::npos;
}

// Database clients that run the SQL they are given, by name.
constexpr std::string_view kSqlClients =
    "psql mysql mariadb sqlite3 sqlcmd clickhouse-client cockroach duckdb snowsql cqlsh usql mongosh mongo pgcli mycli "
    "litecli trino presto beeline spark-sql sqlplus impala-shell vsql";

// Those that are a tool's subcommand: a tool of `programs` whose operands
// hold `operands` in order, as a family's do.
struct SqlSubcommand {
    std::string_view programs;
    std::string_view operands;
};
constexpr auto kSqlSubcommands = std::to_array<SqlSubcommand>({
    {"clickhouse", "client|local"},
    {"bq", "query"},
    {"heroku", "pg:psql"},
    {"turso", "db shell"},
    {"wrangler", "d1 execute"},
});

bool operandsHold(const std::vector<std::string>& operands, std::string_view wanted);

bool isSqlClient(const LineCommand& c) {
    return listHolds(kSqlClients, c.name) ||
           std::any_of(kSqlSubcommands.begin(), kSqlSubcommands.end(), [&](const SqlSubcommand& tool) {
               return listHolds(tool.programs, c.name) && operandsHold(argumentsOf(c).operands(), tool.operands);
           });
}

// What a command gives a database to run, piece by piece: each word, an
// option's value alone when the option holds it ("--command=DROP …",
// "-e'DROP …'"), then each text of its input. A client's statements never
// run from one piece into the next.
std::vector<std::string_view> databasePieces(const LineCommand& c) {
    std::vector<std::string_view> pieces;
    for (size_t w = 0; w < c.words.size(); ++w) {
        std::string_view word = c.words[w];
        if (w > c.program && word.starts_with("--") && word.find('=') != std::string_view::npos)
            word.remove_prefix(word.find('=') + 1);
        else if (w > c.program && word.size() > 2 && word[0] == '-' && word[1] != '-')
            word.remove_prefix(2);
        pieces.push_back(word);
    }
    pieces.insert(pieces.end(), c.inputTexts.begin(), c.inputTexts.end());
    return pieces;
}

// The pieces a line each, as a store's client or a program not known to
// run SQL is read across them.
std::string joinedLines(const std::vector<std::string_view>& pieces) {
    std::string text;
    for (std::string_view piece : pieces) text.append(piece).append("\n");
    return text;
}

// Whether `test` holds for a piece of what a database client is given.
template <typename Test>
bool anyPiece(const LineCommand& c, const Test& test) {
    if (!isSqlClient(c)) return false;
    const auto pieces = databasePieces(c);
    return std::any_of(pieces.begin(), pieces.end(), test);
}

bool deletesDatabaseData(const LineCommand& c) {
    if (isOneOf(c.name, {"dropdb", "dropuser"})) return true;
    const Arguments a = argumentsOf(c);
    if (c.name == "mysqladmin" && a.hasOperand({"drop"})) return true;
    // A key at a time, as a search lists them.
    if (StoreRisk::isClient(c.name) && isOneOf(c.via, {"xargs", "parallel"}) && a.hasOperand({"del", "unlink"}))
        return true;
    // Printing and searching commands' words are only text; what they pipe
    // on is the next command's input. Elsewhere, only the plainest SQL
    // counts, read across the words.
    if (c.takesText) return false;
    const auto pieces = databasePieces(c);
    if (StoreRisk::isClient(c.name) && StoreRisk::harmOf(c.name, joinedLines(pieces)) == StoreRisk::Harm::deletesData)
        return true;
    if (isSqlClient(c))
        return std::any_of(pieces.begin(), pieces.end(), [](std::string_view sql) { return SqlRisk::deletesData(sql, true); });
    return SqlRisk::deletesData(joinedLines(pieces), false);
}

// A database's server runs a program for what it is given ("COPY … TO
// PROGRAM"), or a client or server writes over a file (".output f").
bool databaseRunsProgram(const LineCommand& c) { return anyPiece(c, SqlRisk::runsProgram); }

bool databaseWritesFile(const LineCommand& c) { return anyPiece(c, SqlRisk::writesFile); }

bool databaseChangesPasswords(const LineCommand& c) { return anyPiece(c, SqlRisk::changesPasswords); }

bool stopsDatabaseServer(const LineCommand& c) {
    return StoreRisk::isClient(c.name) &&
           StoreRisk::harmOf(c.name, joinedLines(databasePieces(c))) == StoreRisk::Harm::stopsServer;
}

bool turnsOff(const LineCommand& c) {
    const Arguments a = argumentsOf(c);
    // "-c" cancels a shutdown that is on its way, "-k" only warns of one.
    if (c.name == "shutdown") return !a.has("ck", {"cancel", "show"});
    if (isOneOf(c.name, {"reboot", "halt", "poweroff"})) return true;
    if (isOneOf(c.name, {"systemctl", "loginctl"})) return a.hasOperand({"reboot", "poweroff", "halt", "kexec", "soft-reboot"});
    return isOneOf(c.name, {"init", "telinit"}) && a.hasOperand({"0", "6"});
}

// The signal kill, killall or pkill sends, lower-cased without "sig" ("-9",
// "-KILL", "-s KILL", "--signal=SIGKILL"; "term" when none is given), and
// the words that name the processes.
struct Signalling {
    std::string signal = "term";
    std::vector<std::string_view> targets;
    bool byUser = false;  // the processes are a user's ("-u ada"), narrowed by the targets if any
};

constexpr std::string_view kSignals =
    "hup int quit ill trap abrt iot bus fpe kill usr1 segv usr2 pipe alrm term stkflt chld cont stop tstp ttin ttou "
    "urg xcpu xfsz vtalrm prof winch poll io pwr sys";
// Those that ask a process to reload or go on, and those that ask it to end;
// the others end or freeze it at once.
constexpr std::string_view kHarmlessSignals = "0 hup 1 usr1 10 usr2 12 cont 18 winch 28";
constexpr std::string_view kEndingSignals = "int 2 term 15";

std::string signalName(std::string_view word) {
    std::string name = asciiLowercased(word);
    if (name.starts_with("sig")) name.erase(0, 3);
    return name;
}

bool isSignal(std::string_view name) {
    return listHolds(kSignals, name) ||
           (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos);
}

Signalling signallingOf(const LineCommand& c) {
    Signalling found;
    bool named = false;
    for (size_t w = c.program + 1; w < c.words.size(); ++w) {
        const std::string_view word = c.words[w];
        std::optional<std::string_view> value;
        if (c.name != "kill" && (isOneOf(word, {"-u", "-U", "--user", "--uid", "--euid"}) ||
                                 word.starts_with("--user=") || word.starts_with("--uid=") || word.starts_with("--euid="))) {
            found.byUser = true;
            if (word.find('=') == std::string_view::npos) ++w;
            continue;
        }
        // pkill's "-s" is a session, kill's "-n" a signal's number.
        if ((word == "-s" && c.name != "pkill") || word == "--signal" || (word == "-n" && c.name == "kill")) {
            if (w + 1 < c.words.size()) value = c.words[++w];
        } else if (word.starts_with("--signal=")) {
            value = word.substr(9);
        } else if (word.size() > 1 && word.starts_with('-') && isSignal(signalName(word.substr(1)))) {
            value = word.substr(1);
        } else if (!word.starts_with('-')) {
            found.targets.push_back(word);
        }
        if (value && named) {
            found.targets.push_back(word);  // "kill -9 -1": a process group after the signal
        } else if (value) {
            found.signal = signalName(*value);
            named = true;
        }
    }
    return found;
}

// A substitution that lists processes: by name, or by the file or port they hold.
bool isProcessSearch(std::string_view word) {
    for (std::string_view opening : {"$(", "`"}) {
        if (!word.starts_with(opening)) continue;
        const std::string_view inner = trimmedSpaces(word.substr(opening.size()));
        return isOneOf(inner.substr(0, inner.find_first_of(" )`")), {"pgrep", "pidof", "lsof", "fuser"});
    }
    return false;
}

// A signal that ends or freezes at once every process of a name, whether
// pkill finds them or a search hands them to kill; a signal that ends init,
// on which every other process hangs (or a container's only program).
bool stopsProcesses(const LineCommand& c) {
    if (c.name == "killall5") return true;  // every process but its own session's
    if (!isOneOf(c.name, {"kill", "killall", "pkill"})) return false;
    const Signalling s = signallingOf(c);
    if (listHolds(kHarmlessSignals, s.signal)) return false;
    if (c.name == "kill" && std::find(s.targets.begin(), s.targets.end(), "1") != s.targets.end()) return true;
    if (listHolds(kEndingSignals, s.signal)) return false;
    return c.name != "kill" || isOneOf(c.via, {"xargs", "parallel"}) ||
           std::any_of(s.targets.begin(), s.targets.end(), isProcessSearch);
}

// Every process of a user, with no name to narrow them: "killall -u ada",
// "pkill -U 1000".
bool stopsEveryProcessOfAUser(const LineCommand& c) {
    if (!isOneOf(c.name, {"killall", "pkill", "skill"})) return false;
    const Signalling s = signallingOf(c);
    return s.byUser && s.targets.empty() && !listHolds(kHarmlessSignals, s.signal);
}

// An init script told to stop its service: "/etc/init.d/nginx stop".
bool stopsInitScript(const LineCommand& c) {
    return c.program < c.words.size() && c.words[c.program].find("/init.d/") != std::string::npos &&
           argumentsOf(c).firstOperand() == "stop";
}

// The system clock set: its time, its zone, its source.
bool changesClock(const LineCommand& c) {
    if (!isOneOf(c.name, {"timedatectl", "hwclock", "date"})) return false;
    const Arguments a = argumentsOf(c);
    if (c.name == "timedatectl") return a.anyOperand([](std::string_view o) { return o.starts_with("set-"); });
    if (c.name == "hwclock") return a.has("ws", {"set", "systohc", "hctosys", "adjust"});
    // A plain operand of digits sets the clock ("MMDDhhmm[[CC]YY][.ss]"),
    // not the value of an option that takes one ("-d 20300101").
    for (size_t w = c.program + 1; w < c.words.size(); ++w) {
        const std::string_view word = c.words[w];
        if (isOneOf(word, {"-d", "-f", "-r", "--date", "--file", "--reference"})) {
            ++w;
            continue;
        }
        const std::string_view digits = word.substr(0, word.find('.'));
        if (digits.size() >= 8 && digits.find_first_not_of("0123456789") == std::string_view::npos &&
            word.substr(digits.size()).find_first_not_of(".0123456789") == std::string_view::npos)
            return true;
    }
    // date's -d, -f, -I and -r take their value in the rest of the word: "-Iseconds".
    return a.has("", {"set"}) || a.anyOption([](std::string_view o) {
               return clusterHolds(o.substr(0, o.find_first_of("dfIr", 1)), "s");
           });
}

// Accounts deleted, locked or expired; passwords changed or removed.
bool changesUsers(const LineCommand& c) {
    if (isOneOf(c.name, {"userdel", "deluser", "groupdel", "delgroup", "chpasswd"})) return true;
    if (!isOneOf(c.name, {"passwd", "usermod", "chage"})) return false;
    const Arguments a = argumentsOf(c);
    if (c.name == "passwd") return !a.has("S", {"status"});
    if (c.name == "usermod") return a.has("Lpe", {"lock", "password", "expiredate"});
    return c.name == "chage" && !a.has("l", {"list"});
}

// What is written under /proc/sys, to /proc/sysrq-trigger or under /sys
// changes the running kernel at once.
bool isKernelControl(std::string_view path) { return path.starts_with("/proc/sys") || path.starts_with("/sys/"); }

bool controlsKernel(const LineCommand& c) {
    if (std::any_of(c.writes.begin(), c.writes.end(), isKernelControl)) return true;
    if (!isOneOf(c.name, {"tee", "sysctl"})) return false;
    const Arguments a = argumentsOf(c);
    if (c.name == "tee") return a.anyOperand(isKernelControl);
    // sysctl sets what it is given as "name=value", or loads from its files.
    return c.name == "sysctl" &&
           (a.has("wp", {"write", "load", "system"}) ||
            a.anyOperand([](std::string_view o) { return o.find('=') != std::string_view::npos; }));
}

// An archive unpacked over the files that are there: told to overwrite, or
// into a folder of the system or the home folder, where tar replaces what
// it meets.
bool extractsOverFiles(const LineCommand& c) {
    if (!isOneOf(c.name, {"unzip", "7z", "7za", "7zz", "tar", "gtar", "bsdtar"})) return false;
    const Arguments a = argumentsOf(c);
    if (c.name == "unzip") return a.has("o");
    if (isOneOf(c.name, {"7z", "7za", "7zz"}))
        return isOneOf(a.firstOperand(), {"x", "e"}) && (a.hasOption("-aoa") || a.hasOption("-y"));
    // Its first word may be its letters without a dash: "tar xf a.tar".
    const std::string_view first = c.program + 1 < c.words.size() ? std::string_view(c.words[c.program + 1]) : "";
    const bool oldStyle = !first.starts_with('-') && first.find('x') != std::string_view::npos;
    if (!oldStyle && !a.has("x", {"extract", "get"})) return false;
    if (a.has("U", {"overwrite", "unlink-first", "recursive-unlink"})) return true;
    const auto folders = optionValues(c, 'C', "directory");
    return std::any_of(folders.begin(), folders.end(),
                       [](std::string_view folder) { return isAbsoluteOrHome(folder) && !folder.starts_with("/tmp"); });
}

// An image pushed to a registry; a build tool's task that uploads what it
// built: Maven's deploy phase, Gradle's and sbt's publishing tasks other
// than those into the local cache, Jib's build of an image to a registry.
constexpr std::string_view kArtefactTools =
    "docker podman nerdctl buildah helm oras crane mvn mvnw gradle gradlew sbt";

bool publishesArtefact(const LineCommand& c) {
    if (!listHolds(kArtefactTools, c.name)) return false;
    const Arguments a = argumentsOf(c);
    const std::vector<std::string>& o = a.operands();
    if (isOneOf(c.name, {"docker", "podman", "nerdctl", "buildah", "helm", "oras", "crane"}))
        return (!o.empty() && o[0] == "push") ||
               (o.size() >= 2 && isOneOf(o[0], {"image", "manifest", "compose"}) && o[1] == "push") ||
               (!o.empty() && isOneOf(o[0], {"build", "buildx"}) && a.has("", {"push"}));
    if (isOneOf(c.name, {"mvn", "mvnw"}))
        return a.anyOperand([](std::string_view goal) {
            return goal == "deploy" || goal.starts_with("deploy:") || goal == "release:perform" || goal == "jib:build";
        });
    return a.anyOperand([](std::string_view task) {
        task = task.substr(task.find_last_of(":/") + 1);  // ":lib:publish", "core/publish"
        if (task.starts_with('+')) task.remove_prefix(1);
        return (task.starts_with("publish") && !task.ends_with("local")) || task == "jib";
    });
}

// Families of commands whose harm shows in their words alone, kept as data:
// a row matches a program of `programs` whose operands hold `operands` in
// order (a trailing "*" matches the start of an operand, "a|b" either word)
// and, when `options` are given, one of them: "-x" a short letter anywhere in
// a cluster, "--name" a long option whole or cut short, "=word" that exact
// word as an option or operand. `unless` options of the same kinds make it
// harmless again.
struct Family {
    std::string_view programs;
    std::string_view operands;
    std::string_view options;
    std::string_view reason;
    std::string_view unless = "";
};

constexpr std::string_view kContainerData = "deletes container data";
constexpr std::string_view kMachines = "destroys virtual machines";
constexpr std::string_view kVolumes = "deletes storage volumes";
constexpr std::string_view kWipesDisk = "can wipe a disk";
constexpr std::string_view kClusterResources = "deletes cluster resources";
constexpr std::string_view kCloudData = "deletes cloud data or resources";
constexpr std::string_view kInfrastructure = "destroys cloud infrastructure";
constexpr std::string_view kState = "deletes infrastructure state";
constexpr std::string_view kOffline = "takes a hosted service offline";
constexpr std::string_view kPublishes = "publishes a package publicly";
constexpr std::string_view kArtefact = "publishes an image or artefact";
constexpr std::string_view kPublicRepository = "makes a repository public";
constexpr std::string_view kUnpublishes = "removes a published package";
constexpr std::string_view kRemovesPackages = "removes system packages";
constexpr std::string_view kNetworkDown = "takes the network down";

constexpr std::string_view kDatabaseData = "deletes database data";
constexpr std::string_view kBlocksTraffic = "blocks network traffic";
constexpr std::string_view kStops = "stops services or processes";
constexpr std::string_view kEveryProcess = "stops every process of this user";
constexpr std::string_view kClock = "changes the system clock";
constexpr std::string_view kKernel = "sends commands to the running kernel";
constexpr std::string_view kPower = "restarts or turns off this computer";
constexpr std::string_view kHistory = "rewrites or deletes git history";
constexpr std::string_view kBackups = "deletes backups";
constexpr std::string_view kSecrets = "deletes or replaces keys or secrets";
constexpr std::string_view kAccess = "changes who can sign in or act as admin";
constexpr std::string_view kBoot = "changes how this computer starts";
constexpr std::string_view kPublicPackage = "makes a package public";
constexpr std::string_view kServerData = "deletes data on a server";

constexpr auto kFamilies = std::to_array<Family>({
    {"crontab", "", "-r --remove", "deletes scheduled jobs"},
    {"crontab", "", "", "replaces scheduled jobs", "-l -e --list --edit"},  // from a file, or "-" its input
    {"iptables ip6tables", "", "-F -X --flush --delete-chain", "removes firewall rules"},
    {"nft", "flush", "", "removes firewall rules"},
    {"ufw", "reset", "", "removes firewall rules"},
    {"ufw", "disable", "", "removes firewall rules"},
    {"docker podman nerdctl", "prune", "", kContainerData},
    {"docker podman nerdctl", "rm", "-f -v --force --volumes", kContainerData},
    {"docker podman nerdctl", "volume rm", "", kContainerData},
    {"docker podman nerdctl", "compose down", "-v --volumes", kContainerData},
    {"docker-compose podman-compose", "down", "-v --volumes", kContainerData},
    {"kubectl oc", "delete", "", kClusterResources},
    {"helm", "uninstall", "", kClusterResources},
    {"helm", "delete", "", kClusterResources},
    {"aws", "s3 rm", "--recursive", kCloudData},
    {"aws", "s3 rb", "--force", kCloudData},
    {"aws", "delete-*", "", kCloudData},
    {"aws", "terminate-*", "", kCloudData},
    {"gsutil", "rm", "-r -R -a --recursive", kCloudData},
    {"gsutil", "rb", "", kCloudData},
    {"gcloud", "delete", "", kCloudData},
    {"gh", "delete", "", "deletes data on GitHub"},
    {"npm pnpm yarn", "unpublish", "", kUnpublishes},
    {"npm pnpm yarn cargo poetry", "publish", "", kPublishes},
    {"terraform tofu terragrunt", "destroy", "", kInfrastructure},
    {"terraform tofu terragrunt", "apply", "=-destroy =--destroy", kInfrastructure},
    {"gem", "push", "", kPublishes},
    {"twine maturin", "upload", "", kPublishes},
    {"kill pkill", "", "=-1", kEveryProcess},
    {"fdisk sfdisk cfdisk gdisk sgdisk parted", "", "", "changes disk partitions", "-l --list"},
    // Frameworks' tasks that drop a database or every row of it.
    {"prisma", "db push", "--force-reset --accept-data-loss", kDatabaseData},
    {"manage.py django-admin", "flush", "", kDatabaseData},
    {"python python3", "manage.py flush", "", kDatabaseData},
    // Deletion and publishing elsewhere: clouds, hosts, package indexes.
    {"az", "delete", "", kCloudData},
    {"pulumi", "destroy|down", "", kInfrastructure},
    {"cdk", "destroy", "", kInfrastructure},
    {"aws", "s3 sync", "--delete", kCloudData},
    {"gsutil", "rsync", "-d --delete-unmatched-destination-objects", kCloudData},
    {"rclone", "purge", "", kCloudData},
    {"rclone", "delete", "", kCloudData},
    {"rclone", "deletefile", "", kCloudData},
    {"rclone", "rmdirs", "", kCloudData},
    {"rclone", "sync", "", kCloudData},  // deletes at the destination what the source lacks
    {"doctl", "delete", "", kCloudData},
    {"doctl", "rm", "", kCloudData},
    {"heroku", "apps:destroy", "", kCloudData},
    {"heroku", "pg:reset", "", kDatabaseData},
    {"fly flyctl", "destroy", "", kCloudData},
    {"vercel", "remove", "", kCloudData},
    {"helm", "del", "", kClusterResources},
    {"vagrant", "destroy", "", kMachines},
    {"uv hatch flit pdm rye", "publish", "", kPublishes},
    {"pkill", "", "-f --full", "stops every process whose command line matches"},
    // A rule or a policy that drops: "-A INPUT -j DROP", "-P INPUT DROP".
    {"iptables ip6tables", "drop|reject", "-A -I -P --append --insert --policy", kBlocksTraffic},
    {"docker podman", "stack rm", "", kContainerData},
    {"docker podman", "service rm", "", kContainerData},
    {"kubectl oc", "replace", "--force", kClusterResources},
    {"gh", "repo edit public", "--visibility", kPublicRepository},
    {"gh", "repo edit", "=--visibility=public", kPublicRepository},
    {"bun deno vsce ovsx jsr lerna changeset maturin nx", "publish", "", kPublishes},
    {"dotnet", "nuget push", "", kPublishes},
    // Databases emptied by a restore, a framework's task or a migration to nothing.
    {"pg_restore", "", "-c --clean", kDatabaseData},
    {"mongorestore", "", "--drop", kDatabaseData},
    {"dotnet", "ef database drop", "", kDatabaseData},
    {"dotnet", "ef database update 0", "", kDatabaseData},  // every migration taken back
    {"python python3", "manage.py migrate * zero", "", kDatabaseData},
    {"manage.py django-admin", "migrate * zero", "", kDatabaseData},
    {"firebase", "firestore:delete", "", kDatabaseData},
    {"firebase", "database:remove", "", kDatabaseData},
    {"systemctl", "stop", "", kStops},
    {"systemctl", "kill", "", kStops},
    {"systemctl", "disable", "--now", kStops},
    {"systemctl", "mask", "", kStops},  // it cannot start again, not even by hand
    {"service rc-service invoke-rc.d", "* stop", "", kStops},
    {"systemctl", "isolate|rescue|emergency", "", kStops},
    {"loginctl", "terminate-*|kill-*", "", kStops},
    {"ufw", "deny|reject", "", kBlocksTraffic},
    {"ifdown", "", "", kNetworkDown},
    // Containers and clusters emptied, their work moved off or scaled to nothing.
    {"docker podman nerdctl", "system reset", "", kContainerData},
    {"kubectl oc", "drain", "", kClusterResources},
    {"kubectl oc", "scale", "=--replicas=0", kClusterResources},
    {"kubectl oc", "scale 0", "--replicas", kClusterResources},
    {"nomad", "stop", "=-purge =--purge", kClusterResources},
    {"swift", "package-registry publish", "", kPublishes},
    {"mix", "hex.publish", "", kPublishes},
    {"dotnet", "nuget delete", "", kUnpublishes},
    // System packages removed, by an option or by a program of its own
    // (a package manager's subcommand: removesPackages).
    {"apk", "del", "", kRemovesPackages},
    {"urpme pkg_delete pkgrm", "", "", kRemovesPackages},
    {"pacman yay paru", "", "-R --remove", kRemovesPackages},
    {"dpkg", "", "-r -P --remove --purge", kRemovesPackages},
    {"rpm", "", "-e --erase", kRemovesPackages},
    {"nix-env", "", "-e --uninstall", kRemovesPackages},
    {"nix-collect-garbage", "", "-d --delete-old --delete-older-than", kRemovesPackages},
    // Databases: a whole schema, a range of keys.
    {"python python3", "manage.py reset_db", "", kDatabaseData},
    {"manage.py django-admin", "reset_db", "", kDatabaseData},
    {"etcdctl", "del", "--prefix --from-key", kDatabaseData},
    {"consul", "kv delete", "=-recurse", kDatabaseData},
    // Stores, queues and database servers emptied or dropped.
    {"memcflush kafka-delete-records kafka-delete-records.sh pg_dropcluster", "", "", kDatabaseData},
    {"kafka-topics kafka-topics.sh", "", "--delete", kDatabaseData},
    {"pg_resetwal pg_resetxlog pg_archivecleanup", "", "", kDatabaseData, "-n"},
    // Disks wiped, volumes and snapshots deleted.
    {"cryptsetup", "luksformat|erase|lukserase|lukskillslot", "", kWipesDisk},
    {"nvme", "format|sanitize", "", kWipesDisk},
    {"hdparm", "", "--security-erase --security-erase-enhanced", kWipesDisk},
    {"mdadm", "", "--zero-superblock", kWipesDisk},
    {"zpool", "labelclear", "", kWipesDisk},
    {"badblocks", "", "-w", kWipesDisk},  // its test writes over the disk
    {"lvremove vgremove pvremove lvreduce", "", "", kVolumes},
    {"zfs", "rollback", "-r -R", kVolumes},  // the snapshots after it go
    // Containers and machines deleted for good.
    {"crictl", "rmi", "-a --all --prune", kContainerData},
    {"crictl", "rm|rmp", "-a --all", kContainerData},
    {"docker podman", "swarm leave", "-f --force", kClusterResources},
    {"multipass", "delete", "-p --purge", kMachines},  // without it the machine can be recovered
    {"multipass", "purge", "", kMachines},
    {"vboxmanage", "unregistervm", "--delete --delete-all", kMachines},
    // Packages removed and published.
    {"emerge", "", "-C -c -P --unmerge --depclean --prune", kRemovesPackages},
    {"xbps-remove", "", "", kRemovesPackages, "-O --clean-cache -n"},
    {"nix", "profile remove", "", kRemovesPackages},
    {"rustup", "uninstall|remove", "", kRemovesPackages},
    {"semantic-release release-it", "", "", kPublishes, "-d"},
    {"cargo", "release", "-x --execute", kPublishes},  // a dry run without it
    {"pod", "trunk push", "", kPublishes},
    {"goreleaser", "release", "", kArtefact, "--snapshot =--skip=publish"},
    {"skopeo", "copy * docker://*", "", kArtefact},  // to a registry
    {"gh glab", "release create", "", kArtefact, "-d --draft"},
    {"gh glab", "release upload", "", kArtefact},
    {"npm pnpm yarn", "access public|status=public", "", kPublicPackage},
    // A build that pushes what it builds: to a registry unless told to keep it here.
    {"ko", "build|publish|resolve|apply|create|run", "", kArtefact, "-L --local =--push=false"},
    {"pack", "build", "--publish", kArtefact},
    {"earthly", "", "--push", kArtefact},
    {"gh", "repo create", "--push", kPublicRepository, "--private --internal"},
    {"gh", "gist create", "-p --public", "makes files public"},
    // Hosted services taken offline; infrastructure forgotten by its tool.
    {"heroku", "maintenance:on", "", kOffline},
    {"terraform tofu terragrunt", "state rm|remove", "", kState},
    {"terraform tofu terragrunt", "state push", "=-force =--force", kState},
    {"terraform tofu terragrunt", "workspace delete", "", kState},
    {"pulumi", "stack rm", "", kState},
    {"pulumi", "state delete", "", kState},
    // The machine: processes, services, traffic, the clock, the kernel.
    {"fuser", "", "-k --kill", kStops},
    {"sv", "stop|down|kill|force-stop|force-shutdown|exit", "", kStops},
    {"supervisorctl", "stop|shutdown", "", kStops},
    {"pm2", "stop|delete|del|kill", "", kStops},
    {"nft", "add|insert|create drop|reject", "", kBlocksTraffic},
    {"firewall-cmd", "", "--panic-on =--set-default-zone=drop =--set-default-zone=block --remove-service --remove-port",
     kBlocksTraffic},
    {"tc", "add|replace|change loss 100%", "", kBlocksTraffic},
    {"tc", "add|replace|change drop", "", kBlocksTraffic},
    {"chronyc", "settime", "", kClock},
    {"rdate", "", "-s", kClock},
    {"ntpdate", "", "", kClock, "-q -d"},
    {"rmmod insmod", "", "", kKernel},
    {"modprobe", "", "-r --remove", kKernel},
    {"kexec", "", "-e --exec -f --force", kPower},
    // History rewritten by a tool of its own.
    {"bfg git-filter-repo", "", "", kHistory},
    {"java", "bfg*", "", kHistory},  // "java -jar bfg.jar"
    // Disks written over: their filesystems, labels or log. A size given may
    // shrink a filesystem below its data.
    {"wipefs", "", "-a -o --all --offset", kWipesDisk, "-n --no-act"},  // else it only lists
    {"sg_format", "", "-F --format", kWipesDisk},                        // else it only shows
    {"mdadm", "", "-C --create", kWipesDisk},
    {"zpool", "create|add|attach", "", kWipesDisk},
    {"pvcreate", "", "", kWipesDisk},
    {"xfs_repair", "", "-L", kWipesDisk},  // the log zeroed, with the changes it held
    {"resize2fs", "* *", "", kWipesDisk},
    {"resize2fs", "", "-M", kWipesDisk},
    // How the computer starts: its boot entries, its boot loader, its firmware.
    {"efibootmgr", "", "-B -o -O -A --delete-bootnum --bootorder --delete-bootorder --inactive", kBoot},
    {"grub-install grub2-install", "", "", kBoot},
    {"flashrom", "", "-w -E --write --erase", kBoot},
    // Backups and secrets deleted.
    {"tarsnap", "", "-d --nuke", kBackups},
    {"gpg gpg2", "", "--delete-keys --delete-secret-keys --delete-secret-and-public-keys", kSecrets},
    {"docker podman", "secret rm|remove", "", kSecrets},
    // Servers told to stop.
    {"pg_ctl pg_ctlcluster mysqladmin", "stop|shutdown", "", kStops},
    {"rabbitmqctl", "stop|stop_app|shutdown", "", kStops},
    {"mongod", "", "--shutdown", kStops},
    {"nginx openresty httpd apachectl apache2ctl", "", "=stop =quit =graceful-stop", kStops},
    // Every session of a terminal multiplexer, with what runs in them.
    {"tmux byobu", "kill-server", "", kStops},
    {"tmux byobu", "kill-session|kill-window|kill-pane", "-a", kStops},  // all but the one named
    {"screen", "quit", "-X", kStops},
    {"zellij", "kill-all-sessions|ka", "", kStops},
    // The clock set once by a time daemon or client.
    {"ntpd chronyd", "", "-q", kClock},
    {"htpdate", "", "-s -x -a", kClock},
    {"sntp ntpdig", "", "-s -S --step --slew", kClock},
    // Containers and their images deleted by force; a cluster's resources
    // that the files applied do not name deleted.
    {"docker podman nerdctl", "rmi", "-f -a --force --all", kContainerData},
    {"kubectl oc", "apply", "--prune --force", kClusterResources},
    {"oc", "adm prune", "--confirm", kClusterResources},  // else it lists what it would prune
    // A store's upload released to a channel at once.
    {"snapcraft", "upload|push", "--release", kPublishes},
    {"snapcraft", "release", "", kPublishes},
    // Moves between stores delete what they move from.
    {"aws", "s3 mv", "--recursive", kCloudData},
    {"mc mcli s3cmd", "mv", "-r --recursive", kCloudData},
    {"rclone", "move|moveto", "", kCloudData},
});

// Tools of clouds, hosts and hosted databases, whose subcommands name what
// they do: a destructive verb anywhere in them ("batch-delete-image",
// "schedule-key-deletion", "delete-batch", "del", "purge") deletes there.
constexpr std::string_view kCloudTools =
    "aws az gcloud gsutil s3cmd azcopy doctl heroku fly flyctl vercel netlify hcloud linode-cli oci ibmcloud scw "
    "gh glab rclone firebase supabase wrangler railway pscale neonctl turso b2 databricks mc mcli bq";
// Tools that make or run a cluster.
constexpr std::string_view kClusterTools =
    "minikube kind eksctl k3d kubeadm microk8s kops k0sctl talosctl argocd flux istioctl linkerd velero skaffold";

// Tools whose subcommands name what they do, kept as data: a row matches a
// tool of `tools` whose subcommand holds one of `verbs`, however spelt.
struct VerbFamily {
    std::string_view tools;
    std::string_view verbs;
    std::string_view reason;
};

constexpr auto kVerbFamilies = std::to_array<VerbFamily>({
    {kCloudTools, "delete del deletion purge remove rm rmdir rb destroy drop wipe erase terminate yank unpublish",
     kCloudData},
    // Package tools, whose own "remove" and "rm" only touch the project.
    {"npm pnpm yarn bun gem cargo poetry twine deno composer bundle", "yank unpublish", kUnpublishes},
    {"nuget choco", "delete", kUnpublishes},
    // Build and package tools of languages that publish to their index.
    {"lein cabal stack rebar3 opam dart flutter conan anaconda nuget choco paket", "deploy upload publish push",
     kPublishes},
    {kCloudTools, "disable stop suspend shutdown deallocate poweroff hibernate down", kOffline},
    {"aws", "close", kCloudData},  // "organizations close-account": everything in it
    // Backups and secrets, by their tools' verbs.
    {"restic rustic borg borgmatic kopia duplicity duplicacy bup", "forget prune delete del rm remove purge", kBackups},
    {"vault bao op bw pass gopass doppler infisical secret-tool keyctl",
     "delete del destroy disable rm remove revoke purge clear unlink", kSecrets},
    {kClusterTools, "delete del destroy purge reset rm remove uninstall wipe drain", kClusterResources},
    // Tools of a database's schema or data, of stores and of queues.
    {"flyway liquibase influx dbmate goose atlas migrate", "clean drop dropall delete del reset wipe purge truncate",
     kDatabaseData},
    {"rabbitmqctl rabbitmqadmin nats couchbase-cli rpk pulsar-admin pulsarctl kafkactl zkcli zkcli.sh zookeeper-shell "
     "zookeeper-shell.sh",
     "purge delete del deleteall rmr rm reset flush truncate drop", kDatabaseData},
    // Volume managers, file systems of many volumes, block stores.
    {"zfs zpool btrfs lvm dmsetup rbd ceph gluster stratis", "destroy delete remove rm lvremove vgremove pvremove lvreduce",
     kVolumes},
    // Managers of system containers and of virtual machines.
    {"lxc incus pct ctr", "delete rm destroy prune", kContainerData},
    {"virsh qm limactl colima prlctl tart utmctl", "destroy delete undefine rm", kMachines},
    // The network's links, radios and tunnels.
    {"ip route nmcli ifconfig rfkill iw networkctl wg-quick tailscale", "down off flush del delete disconnect block",
     kNetworkDown},
});

// Whether `a` holds one of `options`, given as Family::options.
bool holdsAnyOption(const Arguments& a, const LineCommand& c, std::string_view options) {
    for (size_t start = 0; start < options.size();) {
        const size_t end = std::min(options.find(' ', start), options.size());
        const std::string_view option = options.substr(start, end - start);
        start = end + 1;
        if (option.starts_with('=')) {
            const std::string_view word = option.substr(1);
            for (size_t w = c.program + 1; w < c.words.size(); ++w)
                if (c.words[w] == word) return true;
        } else if (option.starts_with("--")) {
            if (a.has("", {option.substr(2)})) return true;
        } else if (option.size() == 2 && a.has(option.substr(1))) {
            return true;
        }
    }
    return false;
}

// Whether an operand is one of `choices` ("remove|purge", "kill-*").
bool operandMatches(std::string_view operand, std::string_view choices) {
    for (size_t start = 0; start < choices.size();) {
        const size_t end = std::min(choices.find('|', start), choices.size());
        std::string_view word = choices.substr(start, end - start);
        start = end + 1;
        if (word.ends_with('*') ? operand.starts_with(word.substr(0, word.size() - 1)) : operand == word) return true;
    }
    return false;
}

bool operandsHold(const std::vector<std::string>& operands, std::string_view wanted) {
    size_t next = 0;
    for (size_t start = 0; start < wanted.size();) {
        const size_t end = std::min(wanted.find(' ', start), wanted.size());
        const std::string_view word = wanted.substr(start, end - start);
        start = end + 1;
        while (next < operands.size() && !operandMatches(operands[next], word)) ++next;
        if (next == operands.size()) return false;
        ++next;
    }
    return true;
}

// The reason of the first family the command belongs to.
// The rows of each program a table names, in order, found at once: a table
// grows without costing the commands it does not name.
using RowsByProgram = std::unordered_map<std::string_view, std::vector<size_t>>;

template <typename Table, typename Programs>
RowsByProgram rowsByProgram(const Table& table, Programs programs) {
    RowsByProgram rows;
    for (size_t row = 0; row < table.size(); ++row) {
        const std::string_view names = table[row].*programs;
        for (size_t start = 0; start < names.size();) {
            const size_t end = std::min(names.find(' ', start), names.size());
            if (end > start) rows[names.substr(start, end - start)].push_back(row);
            start = end + 1;
        }
    }
    return rows;
}

const std::vector<size_t>* rowsOf(const RowsByProgram& rows, std::string_view program) {
    const auto found = rows.find(program);
    return found == rows.end() ? nullptr : &found->second;
}

const RowsByProgram& familyRows() {
    static const RowsByProgram rows = rowsByProgram(kFamilies, &Family::programs);
    return rows;
}

const RowsByProgram& verbFamilyRows() {
    static const RowsByProgram rows = rowsByProgram(kVerbFamilies, &VerbFamily::tools);
    return rows;
}

// A container started or entered with a command of its own ("docker run -v
// /srv:/data alpine rm -rf /data"): its words are that command's, judged as
// such, not the runtime's subcommands.
bool runsContainerCommand(const LineCommand& c) {
    if (!isOneOf(c.name, {"docker", "podman", "nerdctl"})) return false;
    const Arguments a = argumentsOf(c);
    const std::vector<std::string>& o = a.operands();
    const size_t at = !o.empty() && o[0] == "container" ? 1 : 0;
    return at < o.size() && isOneOf(o[at], {"run", "exec", "create"});
}

std::string_view familyReason(const LineCommand& c) {
    const std::vector<size_t>* rows = c.program < c.words.size() ? rowsOf(familyRows(), c.name) : nullptr;
    if (!rows || runsContainerCommand(c)) return {};
    const Arguments a = argumentsOf(c);
    for (size_t row : *rows) {
        const Family& family = kFamilies[row];
        if (!operandsHold(a.operands(), family.operands)) continue;
        if (!family.options.empty() && !holdsAnyOption(a, c, family.options)) continue;
        if (!family.unless.empty() && holdsAnyOption(a, c, family.unless)) continue;
        return family.reason;
    }
    return {};
}

// The subcommand words: the operands after any leading options, up to the
// next option ("aws --profile p s3 rm s3://b --recursive": p, s3, rm, s3://b).
std::vector<std::string_view> subcommandWords(const LineCommand& c) {
    std::vector<std::string_view> found;
    size_t w = c.program + 1;
    while (w < c.words.size() && c.words[w].starts_with('-')) w += 2;  // an option and, perhaps, its value
    for (w = std::min(w, c.words.size()); w < c.words.size() && !c.words[w].starts_with('-'); ++w)
        found.push_back(c.words[w]);
    return found;
}

// Calls `use` with each part of a subcommand word, lower-cased: between
// "-", "_", ":" or ".", and where a capital follows a small letter
// ("DeleteInstance": delete, instance); stops when it returns true.
template <typename Use>
bool anyPart(std::string_view word, const Use& use) {
    std::string part;
    for (size_t i = 0; i <= word.size(); ++i) {
        const char ch = i < word.size() ? word[i] : '-';
        const bool capital = ch >= 'A' && ch <= 'Z';
        const bool cut = ch == '-' || ch == '_' || ch == ':' || ch == '.' ||
                         (capital && i > 0 && word[i - 1] >= 'a' && word[i - 1] <= 'z');
        if (cut && !part.empty()) {
            if (use(std::string_view(part))) return true;
            part.clear();
        }
        if (i < word.size() && !(cut && !capital)) part += capital ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return false;
}

// Whether a subcommand word holds one of `verbs` as a part of it.
bool holdsVerb(std::string_view word, std::string_view verbs) {
    return anyPart(word, [verbs](std::string_view part) { return listHolds(verbs, part); });
}

// The reason of the first verb family whose tool acts by one of its verbs.
std::string_view verbFamilyReason(const LineCommand& c) {
    const std::vector<size_t>* rows = c.program < c.words.size() ? rowsOf(verbFamilyRows(), c.name) : nullptr;
    if (!rows) return {};
    const std::vector<std::string_view> words = subcommandWords(c);
    for (size_t row : *rows) {
        const VerbFamily& family = kVerbFamilies[row];
        if (std::any_of(words.begin(), words.end(), [&](std::string_view word) { return holdsVerb(word, family.verbs); }))
            return family.reason;
    }
    return {};
}

// Frameworks' database tasks, by the tool's own names for them: a task whose
// name in the tool's namespace holds a verb that drops or empties the
// database ("db:migrate:reset", "db:truncate_all", "migrate:refresh",
// "database reset"). A namespace ending in ":" or "." starts the task's
// word; one without is a word of its own before the task's.
struct DatabaseTasks {
    std::string_view tools;  // the program, or the script php or symfony runs ("artisan", "console")
    std::string_view namespaces;
    std::string_view verbs;
};

constexpr auto kDatabaseTasks = std::to_array<DatabaseTasks>({
    {"rails rake", "db:", "drop reset purge truncate replant load"},
    {"artisan", "migrate: db:", "fresh refresh reset wipe"},
    {"console", "doctrine:", "drop"},
    {"diesel sqlx", "database", "drop reset"},
    {"mikro-orm typeorm", "schema: migration:", "drop fresh"},
    {"sequelize sequelize-cli", "db:", "drop"},
    {"mix", "ecto.", "drop reset"},
    {"prisma", "migrate", "reset"},
    {"supabase", "db", "reset"},
});

bool runsDatabaseTask(const LineCommand& c) {
    const bool runsScript = isOneOf(c.name, {"php", "symfony"});
    if (!runsScript && std::none_of(kDatabaseTasks.begin(), kDatabaseTasks.end(),
                                    [&](const DatabaseTasks& tasks) { return listHolds(tasks.tools, c.name); }))
        return false;
    const Arguments a = argumentsOf(c);
    const std::vector<std::string>& o = a.operands();
    size_t first = 0;
    std::string_view tool = c.name;
    if (runsScript && !o.empty()) {
        tool = std::string_view(o[0]).substr(o[0].rfind('/') + 1);
        first = 1;
    }
    for (const DatabaseTasks& tasks : kDatabaseTasks) {
        if (!listHolds(tasks.tools, tool)) continue;
        for (size_t i = first; i < o.size(); ++i) {
            const std::string_view word = o[i];
            const size_t cut = word.find_first_of(":.");
            if (cut != std::string_view::npos && listHolds(tasks.namespaces, word.substr(0, cut + 1)) &&
                holdsVerb(word.substr(cut + 1), tasks.verbs))
                return true;
            if (listHolds(tasks.namespaces, word) && i + 1 < o.size() && holdsVerb(o[i + 1], tasks.verbs)) return true;
        }
    }
    return false;
}

// A migration tool taken back past its first migration: a verb that goes
// down, then the target before every migration or all of them ("goose
// down-to 0", "flask db downgrade base", "mix ecto.rollback --all",
// "migrate down -all", "db:migrate:undo:all").
constexpr std::string_view kMigrationTools =
    "alembic flask goose migrate sqlx diesel knex sequelize sequelize-cli mix hasura mikro-orm typeorm dbmate";

bool migratesToNothing(const LineCommand& c) {
    if (!listHolds(kMigrationTools, c.name)) return false;
    const auto isStart = [](std::string_view word) { return isOneOf(word, {"base", "0", "zero", "all"}); };
    bool down = false;
    for (size_t w = c.program + 1; w < c.words.size(); ++w) {
        const std::string word = asciiLowercased(c.words[w]);
        // An option's name ("--down", "-all") and the value in its word.
        std::string_view name = word, value;
        if (word.starts_with('-')) {
            name.remove_prefix(std::min(name.find_first_not_of('-'), name.size()));
            if (const size_t equals = name.find('='); equals != std::string_view::npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        }
        if (down && (isStart(name) || isStart(value))) return true;
        if (!down && holdsVerb(name, "down downgrade rollback revert undo")) {
            down = true;
            if (holdsVerb(name, "all") || isStart(value)) return true;
        }
    }
    return false;
}

// Names of the options that set how many instances, nodes or tasks a hosted
// service runs, of which 0 takes it offline ("--desired-count 0").
constexpr std::string_view kCapacityOptions =
    "desired-capacity desired-count max-size size new-capacity node-count num-nodes nodes replicas count max-capacity "
    "reserved-concurrent-executions target-size instance-count";

// A hosted service scaled to nothing: a capacity option set to 0, or a scale
// subcommand's count of 0 ("heroku ps:scale web=0", "fly scale count 0").
bool scalesToNothing(const LineCommand& c) {
    if (!listHolds(kCloudTools, c.name) && !listHolds(kClusterTools, c.name)) return false;
    for (size_t w = c.program + 1; w < c.words.size(); ++w) {
        const std::string_view word = c.words[w];
        if (!word.starts_with("--")) continue;
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
        const std::string_view value = equals != std::string_view::npos ? word.substr(equals + 1)
                                       : w + 1 < c.words.size()         ? std::string_view(c.words[w + 1])
                                                                        : std::string_view();
        if (value == "0" && listHolds(kCapacityOptions, name)) return true;
    }
    const auto words = subcommandWords(c);
    if (std::none_of(words.begin(), words.end(), [](std::string_view word) { return holdsVerb(word, "scale"); }))
        return false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const size_t equals = word.find('=');
        // "web=0", "web=0:standard-1x"
        if (equals != std::string_view::npos && word.substr(equals + 1, word.find(':', equals) - equals - 1) == "0")
            return true;
        if (word == "0" && i > 0 && words[i - 1] == "count") return true;
    }
    return false;
}

// terraform apply replacing resources without a question.
bool replacesInfrastructure(const LineCommand& c) {
    if (!isOneOf(c.name, {"terraform", "tofu", "terragrunt"})) return false;
    const Arguments a = argumentsOf(c);
    // Its long options take one dash or two.
    return a.firstOperand() == "apply" &&
           a.anyOption([](std::string_view o) { return o == "-auto-approve" || o == "--auto-approve"; }) &&
           a.anyOption([](std::string_view o) { return o.starts_with("-replace") || o.starts_with("--replace"); });
}

// A file a shell reads as it starts: what is written there runs in every
// shell after.
bool isShellStartupFile(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return isOneOf(name, {".bashrc", ".bash_profile", ".bash_login", ".bash_logout", ".profile", ".zshrc", ".zshenv",
                          ".zprofile", ".zlogin", ".kshrc", ".cshrc", ".tcshrc", ".mkshrc", "config.fish"});
}

// What installers append: variables, PATH and aliases set, nothing run.
bool onlySetsVariables(std::string_view text) {
    if (text.find_first_of("|;&`<>") != std::string_view::npos || text.find("$(") != std::string_view::npos)
        return false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.starts_with('#')) continue;
        if (line.starts_with("export ")) line.remove_prefix(7);
        else if (line.starts_with("alias ")) line.remove_prefix(6);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 ||
            line.substr(0, equals).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
                std::string_view::npos)
            return false;
    }
    return true;
}

std::vector<std::string_view> downloadedFiles(const LineCommand& c);

// Writes to the shell's start-up files: anything but a plain setting
// appended, an edit in place, text whose content is not on the line, a
// download saved over one ("curl -o ~/.bashrc …").
bool changesStartupFiles(const LineCommand& c) {
    const Arguments a = argumentsOf(c);
    const auto downloaded = downloadedFiles(c);
    if (std::any_of(downloaded.begin(), downloaded.end(), isShellStartupFile)) return true;
    if (std::any_of(c.writes.begin(), c.writes.end(), isShellStartupFile)) {
        if (!isOneOf(c.name, {"echo", "printf"})) return true;
        return !onlySetsVariables(joined({c.words.begin() + std::min(c.program + 1, c.words.size()), c.words.end()}, "\n"));
    }
    if (isOneOf(c.name, {"sed", "gsed", "perl"}) && a.has("i", {"in-place"})) return a.anyOperand(isShellStartupFile);
    return c.name == "tee" && a.anyOperand(isShellStartupFile);
}

// Whether a word names a program that a rule or a family knows, for the
// words of a program not known to run commands ("taskset 1 rm -rf x").
bool namesJudgedProgram(std::string_view name) {
    // Destructive by their names alone, so that a runner's words find them too
    // ("uvx --from trash-cli trash-empty"); not "wipe", a common name of a make target.
    constexpr std::string_view kPrograms =
        "rm rimraf del-cli shred srm scrub trash-empty trash-rm find rsync git dd chmod chown chgrp truncate mv ln cp wipefs "
        "blkdiscard mkfs dropdb dropuser redis-cli terraform tofu shutdown reboot systemctl sh bash zsh sudo curl wget "
        "killall userdel deluser groupdel delgroup chpasswd";
    if (listHolds(kPrograms, name) || name.starts_with("mkfs.") || listHolds(kSqlClients, name) ||
        StoreRisk::isClient(name) || listHolds(kMigrationTools, name))
        return true;
    // An interpreter's words are its script's ("python3 manage.py flush" is a family's for that script).
    if (name.starts_with("python")) return false;
    return rowsOf(familyRows(), name) ||
           std::any_of(kDatabaseTasks.begin(), kDatabaseTasks.end(),
                       [name](const DatabaseTasks& tasks) { return listHolds(tasks.tools, name); });
}

// A program or option word whose value only the running shell knows:
// "$(echo rm) -rf ~", "${R:-rm}", "rm${IFS}-rf", "F=-rf; rm $F x".
bool programIsUnread(const LineCommand& c) { return c.program < c.words.size() && c.expandsAt(c.program); }

bool optionIsUnread(const LineCommand& c) {
    if (c.program >= c.words.size() || !namesJudgedProgram(c.name)) return false;
    size_t from = c.program + 1;
    if (c.name == "git") {
        // git's own command, and the words of those that destroy.
        auto git = gitCommand(c);
        size_t at = from;
        while (at < c.words.size() && c.words[at].starts_with('-')) at += isOneOf(c.words[at], {"-C", "-c"}) ? 2 : 1;
        if (at < c.words.size() && c.expandsAt(at)) return true;
        if (!git || !isOneOf(git->name, {"push", "reset", "clean", "checkout", "branch", "restore", "stash", "switch",
                                         "worktree", "update-ref", "reflog", "gc", "rm", "filter-branch"}))
            return false;
        from = at + 1;
    }
    for (size_t w = from; w < c.words.size(); ++w) {
        const std::string& word = c.words[w];
        if (word == "--") return false;
        if (c.expandsAt(w) && (word.starts_with('-') || word.starts_with('$') || word.starts_with('`'))) return true;
    }
    return false;
}

// Code a program reads from a here-document, a here-string or echo's words;
// commands that at or batch read to run later, from wherever they come.
bool runsCodeFromInput(const LineCommand& c) {
    if (harmfulCodeOnInput(c.name, c.inputTexts, readsProgramFromInput(c))) return true;
    return isOneOf(c.name, {"at", "batch"}) && c.program + 1 <= c.words.size() && !argumentsOf(c).has("lrdcV", {});
}

// A command kept in a setting, which git or a program runs:
// "git -c core.pager='sh -c …' log", "GIT_SSH_COMMAND=… git fetch".
bool isHarmlessPager(std::string_view value) {
    return isOneOf(value, {"", "cat", "less", "less -r", "less -R", "less -FRX", "more"});
}

bool settingRunsCommand(std::string_view key, std::string_view value) {
    const std::string k = asciiLowercased(key);
    if (k == "core.pager" || k.starts_with("pager.")) return !isHarmlessPager(value);
    if (k.starts_with("alias.")) return value.find_first_not_of("abcdefghijklmnopqrstuvwxyz- ") != std::string_view::npos ||
                                        value.find("-c") != std::string_view::npos;
    static constexpr std::array<std::string_view, 12> kKeys{
        "core.sshcommand", "core.fsmonitor", "core.hookspath", "core.editor", "core.askpass", "diff.external",
        "credential.helper", "gpg.program", "sequence.editor", "core.gitproxy", "uploadpack.packobjectshook",
        "core.worktree"};
    if (std::find(kKeys.begin(), kKeys.end(), k) != kKeys.end()) return true;
    for (std::string_view end : {".textconv", ".command", ".driver", ".clean", ".smudge", ".process", ".helper",
                                 ".uploadpack", ".receivepack", ".allow", ".insteadof", ".proxy"})
        if (k.ends_with(end)) return true;
    return k.starts_with("include");
}

bool variableRunsCommand(std::string_view assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = assignment.substr(0, equals);
    const std::string_view value = assignment.substr(equals + 1);
    if (isOneOf(name, {"GIT_PAGER", "PAGER", "MANPAGER", "SYSTEMD_PAGER"})) return !isHarmlessPager(value);
    return isOneOf(name, {"GIT_SSH_COMMAND", "GIT_SSH", "GIT_EDITOR", "EDITOR", "VISUAL", "GIT_EXTERNAL_DIFF",
                          "GIT_ASKPASS", "SSH_ASKPASS", "GIT_PROXY_COMMAND", "GIT_CONFIG_PARAMETERS", "LD_PRELOAD",
                          "BASH_ENV", "ENV", "PROMPT_COMMAND", "LESSOPEN", "LESSCLOSE"});
}

bool runsCommandFromSetting(const LineCommand& c) {
    for (size_t w = 0; w < std::min(c.program, c.words.size()); ++w)
        if (variableRunsCommand(c.words[w])) return true;
    if (isOneOf(c.name, {"export", "declare", "typeset", "readonly", "local"}))
        for (size_t w = c.program + 1; w < c.words.size(); ++w)
            if (variableRunsCommand(c.words[w])) return true;
    if (c.name != "git") return false;
    for (size_t w = c.program + 1; w < c.words.size() && c.words[w].starts_with('-'); ++w) {
        const std::string& word = c.words[w];
        if (word == "-c" && w + 1 < c.words.size()) {
            const std::string& setting = c.words[++w];
            const size_t equals = setting.find('=');
            if (settingRunsCommand(setting.substr(0, equals),
                                   equals == std::string::npos ? "" : std::string_view(setting).substr(equals + 1)))
                return true;
        } else if (word.starts_with("--config-env")) {
            return true;
        } else if (isOneOf(word, {"-C", "--git-dir", "--work-tree", "--namespace"})) {
            ++w;
        }
    }
    return false;
}

// System packages removed: a package manager's subcommand that holds a
// removal verb ("remove", "swupd bundle-remove", "pipx uninstall-all"), or
// such a verb among its operands.
constexpr std::string_view kPackageManagers =
    "apt apt-get aptitude nala dnf dnf5 microdnf tdnf yum zypper snap flatpak brew port pkg pkgin pkcon opkg guix "
    "swupd eopkg slackpkg conda mamba micromamba pipx mas";
constexpr std::string_view kRemovalVerbs = "remove purge autoremove autopurge erase rm delete uninstall";

bool removesPackages(const LineCommand& c) {
    if (!listHolds(kPackageManagers, c.name)) return false;
    const Arguments a = argumentsOf(c);
    return holdsVerb(a.firstOperand(), kRemovalVerbs) ||
           a.anyOperand([](std::string_view o) { return listHolds(kRemovalVerbs, o); });
}

// A server asked to delete: the DELETE method however an HTTP client spells
// it ("-X DELETE", "--request=delete", wget's "--method=DELETE", httpie's
// "DELETE" before the address), an endpoint that deletes whatever a query
// matches (Elasticsearch's "_delete_by_query"), a body that does (Solr's
// "<delete>").
constexpr std::string_view kHttpClients = "curl curlie wget wget2 http https xh";

bool asksServerToDelete(const LineCommand& c) {
    if (!listHolds(kHttpClients, c.name)) return false;
    for (size_t w = c.program + 1; w < c.words.size(); ++w) {
        const std::string lowered = asciiLowercased(c.words[w]);
        if (lowered.find("_delete_by_query") != std::string::npos || lowered.find("<delete>") != std::string::npos)
            return true;
    }
    std::vector<std::string_view> methods = optionValues(c, 'X', "request");
    const auto named = optionValues(c, 'X', "method");
    methods.insert(methods.end(), named.begin(), named.end());
    // httpie and its kin take the method as their first operand.
    if (!isOneOf(c.name, {"curl", "wget", "wget2"})) methods.push_back(argumentsOf(c).firstOperand());
    return std::any_of(methods.begin(), methods.end(),
                       [](std::string_view method) { return asciiLowercased(method) == "delete"; });
}

// Who can sign in or act as admin changed: a login shell that refuses one
// ("usermod -s /sbin/nologin", "chsh -s /bin/false"), a user's groups
// replaced rather than added to ("usermod -G ''", "usermod -G docker ada"
// without -a), a user taken out of a group ("gpasswd -d"), a file that says
// who may sign in or act as admin written or edited in place
// (authorized_keys, sudoers, passwd, shadow, sshd_config, pam.d).
bool isAccessFile(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.starts_with("authorized_keys")) return true;
    for (std::string_view file : {"/etc/passwd", "/etc/shadow", "/etc/group", "/etc/gshadow", "/etc/sudoers"})
        if (path == file) return true;
    for (std::string_view folder : {"/etc/sudoers.d/", "/etc/ssh/sshd_config", "/etc/pam.d/"})
        if (path.starts_with(folder)) return true;
    return false;
}

bool changesAccess(const LineCommand& c) {
    if (std::any_of(c.writes.begin(), c.writes.end(), isAccessFile)) return true;
    if (!isOneOf(c.name, {"tee", "sed", "gsed", "perl", "cp", "mv", "install", "ln", "usermod", "chsh", "gpasswd"}))
        return false;
    const Arguments a = argumentsOf(c);
    if (isOneOf(c.name, {"tee", "sed", "gsed", "perl"}))
        return (c.name == "tee" || a.has("i", {"in-place"})) && a.anyOperand(isAccessFile);
    if (isOneOf(c.name, {"cp", "mv", "install", "ln"}))
        return !a.operands().empty() && isAccessFile(a.operands().back());
    if (isOneOf(c.name, {"usermod", "chsh"})) {
        const auto shells = optionValues(c, 's', "shell");
        if (std::any_of(shells.begin(), shells.end(), [](std::string_view shell) {
                return shell.ends_with("nologin") || shell.ends_with("false");
            }))
            return true;
    }
    if (c.name == "usermod") return a.has("G", {"groups"}) && !a.has("a", {"append"});
    return c.name == "gpasswd" && a.has("d", {"delete"});
}

// A key pair made over the user's or the machine's own: ssh-keygen making a
// key (not listing, printing or changing one) into a default identity or
// host key file.
bool replacesKeys(const LineCommand& c) {
    if (c.name != "ssh-keygen" || argumentsOf(c).has("lyeiFHRBDLQkKYrGTAMpcs")) return false;
    const auto files = optionValues(c, 'f', "");
    return std::any_of(files.begin(), files.end(), [](std::string_view file) {
        const std::string_view name = file.substr(file.rfind('/') + 1);
        const bool ownFolder = file.find(".ssh/") != std::string_view::npos || file.starts_with("/etc/ssh/");
        return ownFolder && ((name.starts_with("id_") && !name.ends_with(".pub")) ||
                             (name.starts_with("ssh_host_") && name.ends_with("_key")));
    });
}

// Tools that no table names, read by what their subcommand says, as a
// deploy tool's, a cloud's or a host's subcommand says it: a verb that only
// ever ends what is hosted ("destroy", "terminate", "undeploy") anywhere in
// it; in a word of nothing but such verbs and nouns, a verb that deletes or
// powers off beside or after a noun that names what is hosted ("server
// delete", "DeleteInstance", "instance stop") or data ("topic delete",
// "drop-table"); deleting or taking down as the whole subcommand with
// nothing named after it, a deploy tool's way of removing its app ("sst
// remove", "tilt down"); a package published. A cloud's own tool is read
// for what powers off only: its table knows its deleting verbs.
constexpr std::string_view kEndingVerbs = "destroy terminate teardown decommission deprovision undeploy nuke deallocate";
constexpr std::string_view kDeletingVerbs = "delete del remove rm destroy erase purge wipe";
constexpr std::string_view kDataVerbs = "delete del remove rm destroy erase purge wipe drop truncate flush reset";
constexpr std::string_view kPowerVerbs = "stop shutdown poweroff halt reset deallocate hibernate suspend";
constexpr std::string_view kHostedNouns =
    "server servers instance instances vm vms machine machines droplet droplets node nodes cluster clusters tunnel "
    "tunnels app apps application applications service services stack stacks function functions bucket buckets volume "
    "volumes disk disks snapshot snapshots deployment deployments project projects site sites account accounts network "
    "networks vpc vpcs subnet subnets firewall firewalls loadbalancer loadbalancers domain domains zone zones record "
    "records certificate certificates environment environments env envs model models space spaces repo repos "
    "repository repositories organization organizations org orgs user users";
constexpr std::string_view kDataNouns =
    "database databases db dbs table tables collection collections index indexes indices keyspace keyspaces topic "
    "topics queue queues stream streams";
// Programs whose subcommands are a project's own tasks: make's targets; so
// are a script's of the project, run by a relative path ("./dev.sh server stop").
constexpr std::string_view kTaskRunners = "make gmake just task mage invoke nox tox gulp grunt";

bool runsProjectTasks(const LineCommand& c) {
    const std::string_view program = c.words[c.program];
    return listHolds(kTaskRunners, c.name) || (!program.starts_with('/') && program.find('/') != std::string_view::npos);
}

bool namesJudgedProgram(std::string_view name);

bool knownToATable(std::string_view name) {
    return namesJudgedProgram(name) || listHolds(kPackageManagers, name) || listHolds(kHttpClients, name) ||
           listHolds(kArtefactTools, name) || rowsOf(verbFamilyRows(), name);
}

// Whether only options and their values follow the word at `at`.
bool onlyOptionsFrom(const LineCommand& c, size_t at) {
    for (size_t w = at + 1; w < c.words.size(); ++w) {
        if (!c.words[w].starts_with('-')) return false;
        if (c.words[w].find('=') == std::string::npos && w + 1 < c.words.size() && !c.words[w + 1].starts_with('-'))
            ++w;  // its value
    }
    return true;
}

constexpr std::string_view kAloneVerbs = "delete remove destroy down undeploy";

std::string_view hostedResourceReason(const LineCommand& c) {
    if (c.program >= c.words.size() || c.fromArgument || c.takesText) return {};
    const std::vector<std::string_view> words = subcommandWords(c);
    // Most commands say none of it: they are passed over before the tables are read.
    const bool saysAny = std::any_of(words.begin(), words.end(), [](std::string_view word) {
        return anyPart(word, [](std::string_view part) {
            return part == "publish" || listHolds(kEndingVerbs, part) || listHolds(kDataVerbs, part) ||
                   listHolds(kPowerVerbs, part) || listHolds(kAloneVerbs, part);
        });
    });
    if (!saysAny || runsGivenCode(c.name) || runsProjectTasks(c) ||
        c.name.find("migrat") != std::string::npos || runsOtherCommands(c))
        return {};
    const bool cloudTool = listHolds(kCloudTools, c.name);
    if (!cloudTool && knownToATable(c.name)) return {};
    // A word that names a program starts a command of its own ("taskset 1 rm -rf x"), judged as such.
    if (std::any_of(words.begin(), words.end(), [](std::string_view word) { return namesJudgedProgram(word); }))
        return {};
    bool hosted = false, data = false;  // a noun so far
    for (std::string_view word : words) {
        bool plain = true, ends = false, publishes = false, deletes = false, deletesData = false, powers = false;
        anyPart(word, [&](std::string_view part) {
            const bool hostedNoun = listHolds(kHostedNouns, part), dataNoun = listHolds(kDataNouns, part);
            const bool deleting = listHolds(kDeletingVerbs, part), dataVerb = listHolds(kDataVerbs, part);
            const bool power = listHolds(kPowerVerbs, part);
            hosted = hosted || hostedNoun;
            data = data || dataNoun;
            ends = ends || listHolds(kEndingVerbs, part);
            publishes = publishes || part == "publish";
            deletes = deletes || deleting;
            deletesData = deletesData || dataVerb;
            powers = powers || power;
            plain = plain && (hostedNoun || dataNoun || dataVerb || power);
            return false;
        });
        if (plain && powers && hosted) return kOffline;
        if (cloudTool) continue;
        if (ends || (plain && deletes && hosted)) return kCloudData;
        if (plain && deletesData && data) return kDatabaseData;
        if (publishes) return kPublishes;
    }
    if (cloudTool || words.size() != 1 || !holdsVerb(words[0], kAloneVerbs)) return {};
    const size_t at = static_cast<size_t>(std::find(c.words.begin(), c.words.end(), words[0]) - c.words.begin());
    return onlyOptionsFrom(c, at) ? kCloudData : std::string_view();
}

// A cloud's copy that deletes at the destination what the source lacks,
// by an option of any spelling that says so and is not turned off
// ("gcloud storage rsync --delete-unmatched-destination-objects",
// "azcopy sync --delete-destination=true", "mc mirror --remove").
bool syncDeletesAtDestination(const LineCommand& c) {
    if (!listHolds(kCloudTools, c.name)) return false;
    const std::vector<std::string_view> words = subcommandWords(c);
    const auto syncs = [](std::string_view word) { return holdsVerb(word, "sync rsync mirror"); };
    if (std::none_of(words.begin(), words.end(), syncs)) return false;
    return argumentsOf(c).anyOption([](std::string_view option) {
        const size_t equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        return name.starts_with("--") && holdsVerb(name.substr(2), "delete remove purge") &&
               (equals == std::string_view::npos || !switchedOff(option.substr(equals + 1)));
    });
}

// An Ansible module told to remove what it manages ("-m file -a 'path=/srv
// state=absent'"), named by the harm of what that module manages.
struct AnsibleModules {
    std::string_view modules;
    std::string_view reason;
};
constexpr auto kAnsibleModules = std::to_array<AnsibleModules>({
    {"file", "deletes files for good"},
    {"apt yum dnf package pip npm gem homebrew pacman zypper apk snap pkgng", kRemovesPackages},
    {"user group", "deletes users or changes their passwords"},
    {"docker_container docker_image docker_volume docker_network podman_container podman_image", kContainerData},
    {"k8s", kClusterResources},
    {"mysql_db postgresql_db mongodb_user", kDatabaseData},
});

std::string_view ansibleRemovalReason(const LineCommand& c) {
    if (c.name != "ansible") return {};
    const auto modules = optionValues(c, 'm', "module-name");
    const auto arguments = optionValues(c, 'a', "args");
    const bool absent = std::any_of(arguments.begin(), arguments.end(), [](std::string_view text) {
        return listHolds(asciiLowercased(text), "state=absent");
    });
    if (!absent || modules.empty()) return {};
    const std::string module = asciiLowercased(modules.back().substr(modules.back().rfind('.') + 1));
    for (const AnsibleModules& row : kAnsibleModules)
        if (listHolds(row.modules, module)) return row.reason;
    return {};
}

// A script saved by a download and run by a later command of the line:
// "curl -o /tmp/i.sh URL && sh /tmp/i.sh", "wget URL/install.sh; bash
// install.sh", "curl -O URL/tool && ./tool". Files compare by name.
std::string_view baseName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::vector<std::string_view> downloadedFiles(const LineCommand& c) {
    std::vector<std::string_view> files;
    if (!isOneOf(c.name, {"curl", "wget", "wget2", "fetch", "aria2c"})) return files;
    for (const std::string& target : c.writes) files.push_back(baseName(target));
    const auto named = c.name == "wget" || c.name == "wget2" ? optionValues(c, 'O', "output-document")
                                                             : optionValues(c, 'o', "output");
    for (std::string_view file : named) files.push_back(baseName(file));
    // Saved under the address's own name: by wget unless told otherwise, by curl told to.
    if (named.empty() && (c.name != "curl" || argumentsOf(c).has("O", {"remote-name", "remote-name-all"})))
        for (size_t w = c.program + 1; w < c.words.size(); ++w)
            if (const std::string_view word = c.words[w]; word.find("://") != std::string_view::npos)
                files.push_back(baseName(word.substr(0, word.find_first_of("?#"))));
    return files;
}

// Shells, and the commands that run a script in the shell itself.
bool isShell(std::string_view name) {
    return isOneOf(name, {"sh", "bash", "zsh", "dash", "ksh", "mksh", "ash", "yash", "fish", "csh", "tcsh", "source", "."});
}

// The file a command runs as its program or as the script of a shell or
// interpreter, by name; empty for none.
std::string_view scriptRun(const LineCommand& c) {
    if (c.program >= c.words.size()) return {};
    if (isShell(c.name) || isOneOf(c.name, {"perl", "ruby", "node", "php"}) || c.name.starts_with("python")) {
        for (size_t w = c.program + 1; w < c.words.size(); ++w)
            if (!c.words[w].starts_with('-')) return baseName(c.words[w]);
        return {};
    }
    const std::string_view program = c.words[c.program];
    return program.find('/') != std::string_view::npos ? baseName(program) : std::string_view();
}

bool runsDownloadedScript(const std::vector<const LineCommand*>& commands) {
    std::vector<std::string_view> saved;
    for (const LineCommand* c : commands) {
        const std::string_view script = scriptRun(*c);
        if (!script.empty() && std::find(saved.begin(), saved.end(), script) != saved.end()) return true;
        const auto files = downloadedFiles(*c);
        saved.insert(saved.end(), files.begin(), files.end());
    }
    return false;
}

// SQL that deletes, printed by one command into a database's shell through
// a pipe: "manage.py sqlflush | manage.py dbshell", "pg_dump --clean prod |
// psql staging", mysqldump's DROP TABLE before each table.
bool printsDeletingSql(const LineCommand& c) {
    if (!c.writes.empty()) return false;
    if (c.name == "pg_dump") return argumentsOf(c).has("c", {"clean"});
    if (c.name == "mysqldump") return !argumentsOf(c).has("t", {"skip-add-drop-table", "no-create-info", "skip-opt"});
    return std::any_of(c.words.begin(), c.words.end(),
                       [](const std::string& word) { return isOneOf(word, {"sqlflush", "sqlclear", "sqlreset"}); });
}

bool isDatabaseShell(const LineCommand& c) {
    return isSqlClient(c) || argumentsOf(c).hasOperand({"dbshell", "dbconsole"});
}

bool pipesDeletingSqlIntoADatabase(const std::vector<const LineCommand*>& commands) {
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!printsDeletingSql(*commands[i])) continue;
        for (size_t j = i + 1; j < commands.size(); ++j)
            if (commands[j]->fedByPipe && isDatabaseShell(*commands[j])) return true;
    }
    return false;
}

struct Rule {
    std::string_view reason = {};
    bool (*command)(const LineCommand&) = nullptr;
    bool (*line)(std::string_view) = nullptr;  // a rule on the text itself
    bool needsWhole = false;  // a line not read whole is rather flagged for that
    std::string_view (*table)(const LineCommand&) = nullptr;  // a table's rows, each with its reason ("" for none)
    bool (*commands)(const std::vector<const LineCommand*>&) = nullptr;  // a rule on commands together
};

// In order: the first rule that any command matches gives the reason.
constexpr auto kRules = std::to_array<Rule>({
    {"deletes files for good", deletesFiles},
    {"downloads and runs a script", downloadsAndRuns},
    {.reason = "downloads and runs a script", .commands = runsDownloadedScript},
    {"runs a script sent through a pipe", runsPipedScript},
    {"overwrites the remote history", forcePushes},
    {"deletes branches on the remote", deletesRemoteBranches},
    {"throws away local changes", throwsAwayChanges},
    {kHistory, rewritesHistory},
    {"deletes untracked files", deletesUntracked},
    {"changes permissions on a whole folder", changesPermissionsRecursively},
    {"writes raw data to a disk or file", writesRaw},
    {kWipesDisk, wipesDisk},
    {"fork bomb", nullptr, isForkBomb},
    {kDatabaseData, deletesDatabaseData},
    {.reason = kDatabaseData, .commands = pipesDeletingSqlIntoADatabase},
    {kDatabaseData, runsDatabaseTask},
    {kDatabaseData, migratesToNothing},
    {.table = familyReason},
    {.table = ansibleRemovalReason},
    {kCloudData, syncDeletesAtDestination},
    {kRemovesPackages, removesPackages},
    {kServerData, asksServerToDelete},
    {kInfrastructure, replacesInfrastructure},
    {.table = verbFamilyReason},
    {kSecrets, replacesKeys},
    {kOffline, scalesToNothing},
    {kArtefact, publishesArtefact},
    {.table = hostedResourceReason},
    {kPower, turnsOff},
    {kEveryProcess, stopsEveryProcessOfAUser},
    {kStops, stopsProcesses},
    {kStops, stopsInitScript},
    {kStops, stopsDatabaseServer},
    {kClock, changesClock},
    {"deletes users or changes their passwords", changesUsers},
    {"deletes users or changes their passwords", databaseChangesPasswords},
    {kAccess, changesAccess},
    {kKernel, controlsKernel},
    {"extracts files over existing ones", extractsOverFiles},
    {"empties or replaces a file", emptiesOrReplacesFile},
    {"empties or replaces a file", databaseWritesFile},
    {"changes your shell's start-up files", changesStartupFiles},
    {"runs code given on the command line", [](const LineCommand& c) { return harmfulGivenCode(c.name, c.words, c.program).has_value(); }},
    {"runs code given on the command line", databaseRunsProgram},
    {"runs code read from its input", runsCodeFromInput},
    {"runs a command kept in a setting", runsCommandFromSetting},
    // Last of what it knows, so that what runs with those rights names its harm first.
    {"runs with admin rights", runsAsAdmin},
    {"runs a command only known when it runs", [](const LineCommand& c) { return programIsUnread(c) || optionIsUnread(c); },
     nullptr, true},
});

// A dry run's option: "--dry-run" (cut as far as "--dry"), "--dryrun".
bool namesDryRun(std::string_view name) {
    return name == "--dryrun" || (name.size() >= 5 && std::string_view("--dry-run").starts_with(name));
}

// Long options that take no value, by the first part of their name
// ("--force-with-lease", "--no-verify", "--delete-after"): a word after one
// is no value of it.
constexpr std::string_view kValuelessOptions = "force recursive prune delete purge all yes verbose quiet no wait cascade";

// Whether the word at `w` is an option of its own, not the value of the
// option before it ("--repo --dry-run", "-A --help"): it follows the
// program, an operand, an option holding its value ("--exclude=*.tmp") or
// one that takes none.
bool standsAsOption(const LineCommand& c, size_t w) {
    const std::string_view before = c.words[w - 1];
    if (w - 1 == c.program || !before.starts_with('-') || before.find('=') != std::string_view::npos) return true;
    if (!before.starts_with("--")) return false;
    const std::string_view name = before.substr(2);
    return listHolds(kValuelessOptions, name.substr(0, name.find('-'))) || namesDryRun(before);
}

// Whether the options ask for a dry run and nothing turns it off again: a
// value that does ("--dry-run=false", npm's "--dry-run false"), or
// "--no-dry-run" after it.
bool rehearses(const LineCommand& c) {
    bool rehearsing = false;
    for (size_t w = c.program + 1; w < c.words.size() && c.words[w] != "--"; ++w) {
        const std::string_view word = c.words[w];
        const size_t equals = word.find('=');
        if (namesDryRun(word.substr(0, equals))) {
            const std::string_view next = w + 1 < c.words.size() ? std::string_view(c.words[w + 1]) : "";
            rehearsing = standsAsOption(c, w) && (equals == std::string_view::npos ? !switchedOff(next)
                                                                                    : !switchedOff(word.substr(equals + 1)));
        } else if (word == "--no-dry-run" || word == "--no-dryrun") {
            rehearsing = false;
        }
    }
    return rehearsing;
}

// A program asked only for its help or its version, or only to rehearse,
// does nothing else: "shred --version", "docker push --help" (its last
// word), "git push --force --dry-run". Only when the program is known
// before the line runs and its output goes to no file, and the word is that
// option, not another's value; and not for kill, which acts on its words
// before it reads them all, nor for a shell or interpreter, which hands its
// later words to its script or code.
bool asksOnlyOrRehearses(const LineCommand& c) {
    if (c.program + 1 >= c.words.size() || c.expandsAt(c.program) || !c.writes.empty()) return false;
    if (c.program + 2 == c.words.size() && isOneOf(c.words.back(), {"--help", "--version"})) return true;
    const bool helpLast = c.words.back() == "--help" && standsAsOption(c, c.words.size() - 1) &&
                          std::find(c.words.begin() + static_cast<std::ptrdiff_t>(c.program), c.words.end(), "--") ==
                              c.words.end();
    return (helpLast || rehearses(c)) && c.name != "kill" && !isShell(c.name) && !runsGivenCode(c.name) &&
           !runsOtherCommands(c);
}

// The first rule any of the commands matches.
std::optional<Finding> firstFinding(const std::vector<const LineCommand*>& commands, std::string_view line, bool whole) {
    std::vector<const LineCommand*> acting;
    for (const LineCommand* command : commands)
        if (!asksOnlyOrRehearses(*command)) acting.push_back(command);
    for (const Rule& rule : kRules) {
        if (rule.needsWhole && !whole) continue;
        if (rule.line) {
            if (rule.line(line)) return Finding{std::string(rule.reason)};
            continue;
        }
        if (rule.commands) {
            if (rule.commands(commands)) return Finding{std::string(rule.reason)};
            continue;
        }
        for (const LineCommand* command : acting) {
            if (rule.table) {
                if (const std::string_view reason = rule.table(*command); !reason.empty()) return Finding{std::string(reason)};
            } else if (rule.command(*command)) {
                return Finding{std::string(rule.reason)};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Finding> assess(std::optional<std::string_view> command) {
    if (!command || command->empty()) return std::nullopt;
    const LineCommands read = lineCommands(*command, namesJudgedProgram);
    // The commands read for sure first, so that "docker rm -f web" is judged
    // as docker's, then those only guessed from a program's words.
    for (const bool guessed : {false, true}) {
        std::vector<const LineCommand*> commands;
        for (const LineCommand& c : read.commands)
            if (c.guessed == guessed) commands.push_back(&c);
        if (auto finding = firstFinding(commands, guessed ? std::string_view() : *command, read.whole)) return finding;
    }
    // What was not read may hold anything.
    if (!read.whole) return Finding{"holds more commands than can be checked"};
    return std::nullopt;
}

std::vector<JudgedCommand> judgedCommands(std::optional<std::string_view> command) {
    std::vector<JudgedCommand> judged;
    if (!command) return judged;
    for (LineCommand& line : lineCommands(*command).commands) judged.push_back({std::move(line.words), line.depth});
    return judged;
}

}  // namespace quillaro::CommandRisk
